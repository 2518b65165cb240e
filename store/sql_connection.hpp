#pragma once
// One connection to an SQLite database file. Everything blocks and runs on the loop thread:
// open() and run() have finished, callbacks included, when they return.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace SQLite {
class Database;
}

namespace grade6 {

// Why a statement or an open failed. A storage with no room left is told apart from every other
// failure, since whoever looks after the device can do something about it.
enum class SqlFailure { StorageFull, Other };

// A column value read as text; null stays null.
using SqlValue = std::optional<std::string>;

struct SqlResult {
  std::vector<std::string> columns;
  std::vector<std::vector<SqlValue>> rows;

  // The value in `row` of the column named `column` (matched without regard to case, as SQL
  // names are); null when the result has no such column.
  SqlValue value(std::size_t row, std::string_view column) const;
};

class SqlConnection {
 public:
  SqlConnection();
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Run inside open(): the open notice on success, the error notice on failure.
  std::function<void()> onOpened;
  std::function<void(const platform::Error&)> onFailed;

  // Opens the file for reading and writing; a missing file is created empty.
  platform::Status open(const std::filesystem::path& path);
  bool isOpen() const { return db_ != nullptr; }

  // Runs one statement with `parameters` bound as text to its placeholders in order, and returns
  // every row it yields (none for a write).
  platform::Result<SqlResult> run(std::string_view text,
                                  std::span<const std::string> parameters = {});
  // Why the last open or statement that failed did, as the database library tells it.
  SqlFailure lastFailure() const { return lastFailure_; }

 private:
  std::unique_ptr<SQLite::Database> db_;
  SqlFailure lastFailure_ = SqlFailure::Other;
};

}  // namespace grade6
