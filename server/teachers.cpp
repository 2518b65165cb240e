/*
 * Keeps teachers' accounts, failed sign-ins and sessions in the database. A sign-in checks the
 * lock, then the password, and either clears the account's failures or records one more and
 * perhaps locks it. After an accepted sign-in the caller opens a session, finds it again by its
 * token on later requests and ends it at sign-out. Callers pass the current time to the sign-in
 * and session functions, and it must be on the same clock as nowMs, since stored times are
 * compared with it.
 */
#include "server/teachers.hpp"

#include <array>

#include "server/report_post.hpp"
#include "server/secrets.hpp"

namespace grade6::server {

namespace {

// Drops the rows of a statement run only for its effect and keeps its error.
Status statusOf(const Result<SqlRows>& rows) {
  if (!rows) return Error{rows.error()};
  return {};
}

}  // namespace

// Uses the system clock because these times are stored and must still make sense after a restart.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::string> teacherNameFault(const std::string& name) {
  if (auto fault = idFault(name)) return "the name " + *fault;
  return std::nullopt;
}

// The limits count bytes, not characters: a Persian letter takes two in UTF-8, so four of them
// reach the minimum of 8.
std::optional<std::string> passwordFault(const std::string& password) {
  if (password.size() < kMinPasswordBytes)
    return "the password has fewer than " + std::to_string(kMinPasswordBytes) + " bytes";
  if (password.size() > kMaxPasswordBytes)
    return "the password has more than " + std::to_string(kMaxPasswordBytes) + " bytes";
  return std::nullopt;
}

Result<std::int64_t> addTeacher(Database& database, const std::string& name,
                                const std::string& password) {
  if (auto fault = teacherNameFault(name)) return Error{*fault};
  if (auto fault = passwordFault(password)) return Error{*fault};
  // Hashing is slow by design, so it is done before database.with and not inside it.
  auto hash = hashPassword(password);
  if (!hash) return Error{hash.error()};
  return database.with([&](SqlConnection& c) -> Result<std::int64_t> {
    const std::array<SqlParam, 1> byName{name};
    // Looked up first so that a taken name gives a readable error and not the insert's.
    auto taken = c.run("SELECT id FROM teachers WHERE name = $1", byName);
    if (!taken) return Error{taken.error()};
    if (!taken->empty()) return Error{"a teacher named " + name + " exists already"};
    const std::array<SqlParam, 3> params{name, *hash, nowMs()};
    auto made = c.run(
        "INSERT INTO teachers (name, password_hash, created_ms) VALUES ($1, $2, $3) RETURNING id",
        params);
    if (!made) return Error{made.error()};
    return made->number(0, 0);
  });
}

Result<SignInOutcome> signIn(Database& database, const std::string& name,
                             const std::string& password, std::int64_t now) {
  const std::array<SqlParam, 1> byName{name};
  auto account = database.with([&](SqlConnection& c) {
    return c.run("SELECT id, password_hash, locked_until_ms FROM teachers WHERE name = $1", byName);
  });
  if (!account) return Error{account.error()};
  if (account->empty()) {
    (void)verifyPassword({}, password);
    return SignInOutcome{SignIn::Refused, 0};
  }
  const std::int64_t id = account->number(0, 0);
  // Comes before the password check, so a locked account refuses the right password too and
  // records no failure. A lock set at 1,000 ends at 901,000: 900,999 is still refused, 901,000 is
  // not.
  if (account->number(0, 2) > now) return SignInOutcome{SignIn::Locked, id};
  if (verifyPassword(account->at(0, 1).value_or(""), password)) {
    const std::array<SqlParam, 1> byId{id};
    // Success wipes the failures, so nine wrong passwords followed by the right one leave none to
    // count.
    auto cleared = database.with([&](SqlConnection& c) {
      return c.run("DELETE FROM sign_in_failures WHERE teacher_id = $1", byId);
    });
    if (!cleared) return Error{cleared.error()};
    return SignInOutcome{SignIn::Accepted, id};
  }
  // Set from inside the transaction below, and used only if that succeeds.
  SignIn outcome = SignIn::Refused;
  Status noted = database.with([&](SqlConnection& c) {
    // The new failure, the count and the lock belong together: if a step fails, the error is
    // returned and no outcome is reported.
    return inTransaction(c, [&]() -> Status {
      const std::array<SqlParam, 2> failure{id, now};
      if (auto s = statusOf(c.run("INSERT INTO sign_in_failures (teacher_id, at_ms) VALUES ($1, $2)",
                                  failure));
          !s)
        return s;
      const std::array<SqlParam, 2> window{id, now - kFailureWindowMs};
      auto recent = c.run(
          "SELECT COUNT(*) FROM sign_in_failures WHERE teacher_id = $1 AND at_ms > $2", window);
      if (!recent) return Error{recent.error()};
      // The count includes the failure just inserted: with eight earlier ones it is 9 and the
      // sign-in is merely refused; with nine it is 10, and this very attempt answers Locked.
      if (recent->number(0, 0) < kFailuresToLock) return {};
      outcome = SignIn::Locked;
      const std::array<SqlParam, 2> lock{now + kLockMs, id};
      if (auto s = statusOf(c.run("UPDATE teachers SET locked_until_ms = $1 WHERE id = $2", lock)); !s)
        return s;
      // The count starts afresh once the lock has passed.
      const std::array<SqlParam, 1> byId{id};
      return statusOf(c.run("DELETE FROM sign_in_failures WHERE teacher_id = $1", byId));
    });
  });
  if (!noted) return Error{noted.error()};
  return SignInOutcome{outcome, id};
}

// Each opening also clears out ended sessions of all teachers. Two separate tokens are drawn: the
// cookie's is stored only as a hash, while the forms' is stored as it is because pages must show
// it again.
Result<OpenedSession> openSession(Database& database, std::int64_t teacherId, std::int64_t now) {
  OpenedSession session{randomToken(), randomToken()};
  Status made = database.with([&](SqlConnection& c) -> Status {
    const std::array<SqlParam, 1> ended{now};
    if (auto s = statusOf(c.run("DELETE FROM sessions WHERE expires_ms <= $1", ended)); !s) return s;
    const std::array<SqlParam, 4> params{tokenHash(session.token), teacherId, session.csrf,
                                         now + kSessionMs};
    return statusOf(c.run(
        "INSERT INTO sessions (token_hash, teacher_id, csrf, expires_ms) VALUES ($1, $2, $3, $4)",
        params));
  });
  if (!made) return Error{made.error()};
  return session;
}

Result<std::optional<Session>> findSession(Database& database, const std::string& token,
                                           std::int64_t now) {
  // A missing or cut cookie is answered as no session, without a query.
  if (token.size() != 64) return std::optional<Session>{};
  // The token is hashed the same way as when the session was opened, since the table holds no
  // plain token to compare with.
  const std::array<SqlParam, 2> params{tokenHash(token), now};
  auto rows = database.with([&](SqlConnection& c) {
    return c.run(
        "SELECT s.teacher_id, t.name, s.csrf FROM sessions s JOIN teachers t ON t.id = s.teacher_id "
        "WHERE s.token_hash = $1 AND s.expires_ms > $2",
        params);
  });
  if (!rows) return Error{rows.error()};
  if (rows->empty()) return std::optional<Session>{};
  return std::optional<Session>(
      Session{rows->number(0, 0), rows->at(0, 1).value_or(""), rows->at(0, 2).value_or("")});
}

// A token that matches no row deletes nothing and still succeeds, so ending a session twice is
// harmless.
Status endSession(Database& database, const std::string& token) {
  const std::array<SqlParam, 1> params{tokenHash(token)};
  return database.with([&](SqlConnection& c) {
    return statusOf(c.run("DELETE FROM sessions WHERE token_hash = $1", params));
  });
}

}  // namespace grade6::server
