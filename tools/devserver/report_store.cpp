/*
 * Appends report posts to an SQLite table and returns the number of each new row. Objects come
 * only from open(), which hands one out once the connection is open and the table exists, so add()
 * need not check for either.
 */
#include "tools/devserver/report_store.hpp"

#include <array>

#include "store/sql_connection.hpp"

namespace grade6::tools {

namespace {
// `received` is left out of the insert below, so SQLite fills it in, in UTC.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS reports (received TEXT NOT NULL DEFAULT (datetime('now')),"
    " id1 TEXT, kar1 TEXT, grade1 TEXT)";
constexpr const char* kInsert = "INSERT INTO reports (id1, kar1, grade1) VALUES (?, ?, ?)";
}  // namespace

platform::Result<std::unique_ptr<ReportStore>> ReportStore::open(
    const std::filesystem::path& file) {
  auto connection = std::make_unique<SqlConnection>();
  if (auto opened = connection->open(file); !opened)
    return platform::Error{file.string() + ": " + opened.error()};
  if (auto made = connection->run(kCreate); !made)
    return platform::Error{file.string() + ": " + made.error()};
  return std::unique_ptr<ReportStore>(new ReportStore(std::move(connection)));
}

ReportStore::ReportStore(std::unique_ptr<SqlConnection> connection)
    : connection_(std::move(connection)) {}

// Defined here because the header only declares SqlConnection, and unique_ptr needs the full type
// to delete it.
ReportStore::~ReportStore() = default;

platform::Result<long long> ReportStore::add(const std::string& id1, const std::string& kar1,
                                             const std::string& grade1) {
  // Held over both statements: if another thread stored row 5 after this one's row 4,
  // last_insert_rowid() on the shared connection would give 5 for both.
  std::lock_guard lock(mutex_);
  const std::array<std::string, 3> values{id1, kar1, grade1};
  if (auto inserted = connection_->run(kInsert, values); !inserted)
    return platform::Error{inserted.error()};
  auto row = connection_->run("SELECT last_insert_rowid() AS row");
  if (!row || row->rows.empty() || !row->value(0, "row")) return platform::Error{"no row number"};
  return std::stoll(*row->value(0, "row"));
}

}  // namespace grade6::tools
