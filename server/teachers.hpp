#pragma once
// Teachers' accounts and sessions. An account is made on the command line (add-teacher) with
// its password hashed by argon2id. Ten failed sign-ins within 15 minutes lock the account for
// 15 minutes, right password or not. A session is a random token of 256 bits in the browser's
// cookie; the database keeps only its hash, with the token the session's forms carry and the
// time it ends.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "server/database.hpp"

namespace grade6::server {

inline constexpr int kFailuresToLock = 10;
inline constexpr std::int64_t kFailureWindowMs = 15 * 60 * 1000;
inline constexpr std::int64_t kLockMs = 15 * 60 * 1000;
inline constexpr std::int64_t kSessionMs = 12 * 60 * 60 * 1000;
inline constexpr std::size_t kMinPasswordBytes = 8;
inline constexpr std::size_t kMaxPasswordBytes = 1024;

std::int64_t nowMs();

// What is wrong with a teacher's name or a new password, or none.
std::optional<std::string> teacherNameFault(const std::string& name);
std::optional<std::string> passwordFault(const std::string& password);

Result<std::int64_t> addTeacher(Database& database, const std::string& name,
                                const std::string& password);

enum class SignIn { Accepted, Refused, Locked };
struct SignInOutcome {
  SignIn outcome = SignIn::Refused;
  std::int64_t teacherId = 0;
};
Result<SignInOutcome> signIn(Database& database, const std::string& name,
                             const std::string& password, std::int64_t now);

struct Session {
  std::int64_t teacherId = 0;
  std::string teacherName;
  std::string csrf;  // what every form of the session carries
};
struct OpenedSession {
  std::string token;  // for the cookie; the database has only its hash
  std::string csrf;
};
Result<OpenedSession> openSession(Database& database, std::int64_t teacherId, std::int64_t now);
// None for a token that names no session, or one that has ended.
Result<std::optional<Session>> findSession(Database& database, const std::string& token,
                                           std::int64_t now);
Status endSession(Database& database, const std::string& token);

}  // namespace grade6::server
