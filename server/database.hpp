#pragma once
// The server's database: an SQLite file by default, PostgreSQL when named by a URL. Holds a few
// connections and lends one to each caller in turn, so that several threads query at once;
// the schema's migrations are applied when it opens.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/sql.hpp"

namespace grade6::server {

class Database {
 public:
  // `where` is a file, or a URL that starts with postgresql:// or postgres://.
  static Result<std::unique_ptr<Database>> open(const std::string& where,
                                                std::size_t connections = 4);
  static bool namesPostgresql(const std::string& where);

  SqlKind kind() const { return kind_; }
  // Where it is, without a password: for log lines.
  const std::string& name() const { return name_; }

  // Runs `work` with a connection of its own; waits while every connection is lent.
  template <class Work>
  auto with(Work&& work) {
    Lease lease(*this);
    return work(*lease.connection);
  }

 private:
  struct Lease {
    explicit Lease(Database& database);
    ~Lease();
    Database& database;
    std::unique_ptr<SqlConnection> connection;
  };

  Database(SqlKind kind, std::string name, std::vector<std::unique_ptr<SqlConnection>> idle);

  SqlKind kind_;
  std::string name_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
};

// Runs `work` (returning a Status) in a write transaction: committed when it succeeds, rolled
// back when it or the commit fails.
template <class Work>
Status inTransaction(SqlConnection& connection, Work&& work) {
  if (auto begun = connection.begin(); !begun) return begun;
  Status done = work();
  if (!done) {
    (void)connection.rollback();
    return done;
  }
  if (auto committed = connection.commit(); !committed) {
    (void)connection.rollback();
    return committed;
  }
  return {};
}

}  // namespace grade6::server
