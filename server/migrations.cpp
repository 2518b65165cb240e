#include "server/migrations.hpp"

#include <array>

#include "server/database.hpp"

namespace grade6::server {

namespace {

// Every post is a row of its own, never updated: when it came, from which pupil id (NULL for
// the text "null"), its grade, the 92 lesson values as the app joined them, and the address.
constexpr Migration kReports{
    1,
    "CREATE TABLE reports ("
    " id INTEGER PRIMARY KEY,"
    " received_ms INTEGER NOT NULL,"
    " pupil_id TEXT,"
    " grade TEXT NOT NULL,"
    " kar TEXT NOT NULL,"
    " remote TEXT NOT NULL);"
    "CREATE INDEX reports_by_pupil ON reports (pupil_id, id);",
    "CREATE TABLE reports ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " received_ms BIGINT NOT NULL,"
    " pupil_id TEXT,"
    " grade TEXT NOT NULL,"
    " kar TEXT NOT NULL,"
    " remote TEXT NOT NULL);"
    "CREATE INDEX reports_by_pupil ON reports (pupil_id, id);"};

// The teachers with their argon2id hashes and lockout, their sign-in failures, their sessions
// (kept by the hash of the cookie's token, with the token of their forms), their classes and
// the pupils of each class's roster. A pupil id is on one roster at most.
constexpr Migration kTeachers{
    2,
    "CREATE TABLE teachers ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " password_hash TEXT NOT NULL,"
    " locked_until_ms INTEGER NOT NULL DEFAULT 0,"
    " created_ms INTEGER NOT NULL);"
    "CREATE TABLE sign_in_failures ("
    " teacher_id INTEGER NOT NULL REFERENCES teachers (id),"
    " at_ms INTEGER NOT NULL);"
    "CREATE INDEX sign_in_failures_by_teacher ON sign_in_failures (teacher_id, at_ms);"
    "CREATE TABLE sessions ("
    " token_hash TEXT PRIMARY KEY,"
    " teacher_id INTEGER NOT NULL REFERENCES teachers (id),"
    " csrf TEXT NOT NULL,"
    " expires_ms INTEGER NOT NULL);"
    "CREATE TABLE classes ("
    " id INTEGER PRIMARY KEY,"
    " teacher_id INTEGER NOT NULL REFERENCES teachers (id),"
    " name TEXT NOT NULL,"
    " UNIQUE (teacher_id, name));"
    "CREATE TABLE pupils ("
    " id TEXT PRIMARY KEY,"
    " class_id INTEGER NOT NULL REFERENCES classes (id),"
    " name TEXT NOT NULL,"
    " created_ms INTEGER NOT NULL);"
    "CREATE INDEX pupils_by_class ON pupils (class_id);",
    "CREATE TABLE teachers ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " password_hash TEXT NOT NULL,"
    " locked_until_ms BIGINT NOT NULL DEFAULT 0,"
    " created_ms BIGINT NOT NULL);"
    "CREATE TABLE sign_in_failures ("
    " teacher_id BIGINT NOT NULL REFERENCES teachers (id),"
    " at_ms BIGINT NOT NULL);"
    "CREATE INDEX sign_in_failures_by_teacher ON sign_in_failures (teacher_id, at_ms);"
    "CREATE TABLE sessions ("
    " token_hash TEXT PRIMARY KEY,"
    " teacher_id BIGINT NOT NULL REFERENCES teachers (id),"
    " csrf TEXT NOT NULL,"
    " expires_ms BIGINT NOT NULL);"
    "CREATE TABLE classes ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " teacher_id BIGINT NOT NULL REFERENCES teachers (id),"
    " name TEXT NOT NULL,"
    " UNIQUE (teacher_id, name));"
    "CREATE TABLE pupils ("
    " id TEXT PRIMARY KEY,"
    " class_id BIGINT NOT NULL REFERENCES classes (id),"
    " name TEXT NOT NULL,"
    " created_ms BIGINT NOT NULL);"
    "CREATE INDEX pupils_by_class ON pupils (class_id);"};

constexpr std::array kMigrations{kReports, kTeachers};

}  // namespace

std::span<const Migration> migrations() {
  return kMigrations;
}

Result<int> schemaVersion(SqlConnection& connection) {
  auto version = connection.run("SELECT MAX(version) FROM schema_version");
  if (!version) return Error{version.error()};
  return static_cast<int>(version->number(0, 0, 0));
}

Status migrate(SqlConnection& connection) {
  const bool postgresql = connection.kind() == SqlKind::Postgresql;
  return inTransaction(connection, [&]() -> Status {
    // One server at a time migrates; the others then find the work done. (SQLite's BEGIN
    // IMMEDIATE already holds the file's write lock.)
    if (postgresql) {
      if (auto locked = connection.run("SELECT pg_advisory_xact_lock(6028)"); !locked)
        return Error{locked.error()};
    }
    if (auto made = connection.script(
            "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        !made)
      return made;
    auto version = schemaVersion(connection);
    if (!version) return Error{version.error()};
    const int known = kMigrations.back().version;
    if (*version > known)
      return Error{"the database is at schema version " + std::to_string(*version) +
                   ", newer than this grade6-server knows (" + std::to_string(known) + ")"};
    for (const Migration& migration : kMigrations) {
      if (migration.version <= *version) continue;
      if (auto applied = connection.script(postgresql ? migration.postgresql : migration.sqlite);
          !applied)
        return Error{"migration " + std::to_string(migration.version) + ": " + applied.error()};
      const std::array<SqlParam, 1> params{std::int64_t{migration.version}};
      if (auto noted = connection.run("INSERT INTO schema_version (version) VALUES ($1)", params);
          !noted)
        return Error{noted.error()};
    }
    return {};
  });
}

}  // namespace grade6::server
