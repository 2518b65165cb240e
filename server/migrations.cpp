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

constexpr std::array kMigrations{kReports};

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
