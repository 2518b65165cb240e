#pragma once
// What the server asks of a database, the same for SQLite and PostgreSQL: statements written
// once with numbered parameters ($1, $2, ...) and only bound values, results read as text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/result.hpp"

namespace grade6::server {

using platform::Error;
using platform::Result;
using platform::Status;

// A bound value: SQL NULL, text or a whole number.
using SqlParam = std::variant<std::nullptr_t, std::string, std::int64_t>;
// A column read as text; SQL NULL stays empty.
using SqlValue = std::optional<std::string>;

struct SqlRows {
  std::vector<std::vector<SqlValue>> rows;

  bool empty() const { return rows.empty(); }
  // The value of row `row`, column `column` (in the statement's order); empty when absent.
  SqlValue at(std::size_t row, std::size_t column) const;
  // As a number; `fallback` when absent or not one.
  std::int64_t number(std::size_t row, std::size_t column, std::int64_t fallback = 0) const;
};

enum class SqlKind { Sqlite, Postgresql };

// One connection. Not shared between threads at once: the Database lends each to one caller.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlKind kind() const = 0;
  // Runs one statement with its parameters bound, never spliced into the text.
  virtual Result<SqlRows> run(std::string_view sql, std::span<const SqlParam> params = {}) = 0;
  // Runs several statements without parameters (a migration's script).
  virtual Status script(std::string_view sql) = 0;
  // A write transaction. SQLite takes its write lock at the start, so that two writers never
  // deadlock upgrading a read.
  virtual Status begin() = 0;
  Status commit();
  Status rollback();
};

}  // namespace grade6::server
