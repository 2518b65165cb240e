/*
 * Opens the connections, brings the schema up to date and then lends the connections out. A Lease
 * takes one from idle_ under the mutex and its destructor puts it back and wakes one waiter, so a
 * connection is either in idle_ or owned by exactly one Lease.
 */
#include "server/database.hpp"

#include "server/migrations.hpp"
#include "server/postgres_connection.hpp"
#include "server/sqlite_connection.hpp"

namespace grade6::server {

bool Database::namesPostgresql(const std::string& where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

Result<std::unique_ptr<Database>> Database::open(const std::string& where,
                                                 std::size_t connections) {
  const bool postgresql = namesPostgresql(where);
  const std::string name = postgresql ? withoutPassword(where) : where;
  std::vector<std::unique_ptr<SqlConnection>> idle;
  // At least one connection is opened even when 0 is asked for, since with none the first Lease
  // would wait forever.
  for (std::size_t i = 0; i < std::max<std::size_t>(connections, 1); ++i) {
    auto connection = postgresql ? openPostgresql(where) : openSqlite(where);
    if (!connection) return Error{connection.error()};
    // Migrated through the first connection alone, before the others are opened, so that they meet
    // the finished schema.
    if (i == 0) {
      if (auto migrated = migrate(**connection); !migrated)
        return Error{name + ": " + migrated.error()};
    }
    idle.push_back(std::move(*connection));
  }
  return std::unique_ptr<Database>(
      new Database(postgresql ? SqlKind::Postgresql : SqlKind::Sqlite, name, std::move(idle)));
}

Database::Database(SqlKind kind, std::string name,
                   std::vector<std::unique_ptr<SqlConnection>> idle)
    : kind_(kind), name_(std::move(name)), idle_(std::move(idle)) {}

Database::Lease::Lease(Database& database) : database(database) {
  std::unique_lock lock(database.mutex_);
  // Work that already holds a connection should not ask for a second: with one connection in all,
  // the inner Lease would wait for the outer one, which cannot end.
  database.returned_.wait(lock, [&] { return !database.idle_.empty(); });
  connection = std::move(database.idle_.back());
  database.idle_.pop_back();
}

Database::Lease::~Lease() {
  {
    std::lock_guard lock(database.mutex_);
    database.idle_.push_back(std::move(connection));
  }
  // Notified after the lock is released, so that the woken thread does not run straight into a
  // held mutex.
  database.returned_.notify_one();
}

}  // namespace grade6::server
