#include "store/sql_connection.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace grade6 {

namespace {

// The one place where the database library's failures become our own errors.
platform::Error toError(const std::exception& failure) {
  if (const auto* sql = dynamic_cast<const SQLite::Exception*>(&failure))
    return platform::Error{"sqlite error " + std::to_string(sql->getErrorCode()) + ": " +
                           sql->what()};
  return platform::Error{failure.what()};
}

// The library's own "database or disk is full": what its file layer makes of a write that the
// file system refused for want of room.
SqlFailure failureOf(const std::exception& failure) {
  const auto* sql = dynamic_cast<const SQLite::Exception*>(&failure);
  return sql && (sql->getErrorCode() & 0xff) == SQLITE_FULL ? SqlFailure::StorageFull
                                                            : SqlFailure::Other;
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

SqlValue SqlResult::value(std::size_t row, std::string_view column) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (sameName(columns[i], column)) return rows.at(row).at(i);
  return std::nullopt;
}

SqlConnection::SqlConnection() = default;
SqlConnection::~SqlConnection() = default;

platform::Status SqlConnection::open(const std::filesystem::path& path) {
  try {
    db_ = std::make_unique<SQLite::Database>(path.string(),
                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  } catch (const std::exception& failure) {
    db_.reset();
    lastFailure_ = failureOf(failure);
    auto error = toError(failure);
    if (onFailed) onFailed(error);
    return error;
  }
  if (onOpened) onOpened();
  return {};
}

platform::Result<SqlResult> SqlConnection::run(std::string_view text,
                                               std::span<const std::string> parameters) {
  if (!db_) return platform::Error{"the connection is not open"};
  try {
    SQLite::Statement statement(*db_, std::string(text));
    for (std::size_t i = 0; i < parameters.size(); ++i)
      statement.bind(static_cast<int>(i + 1), parameters[i]);
    SqlResult result;
    const int width = statement.getColumnCount();
    for (int i = 0; i < width; ++i) result.columns.emplace_back(statement.getColumnName(i));
    while (statement.executeStep()) {
      auto& row = result.rows.emplace_back();
      row.reserve(static_cast<std::size_t>(width));
      for (int i = 0; i < width; ++i) {
        const auto column = statement.getColumn(i);
        if (column.isNull())
          row.emplace_back(std::nullopt);
        else
          row.emplace_back(column.getString());
      }
    }
    return result;
  } catch (const std::exception& failure) {
    lastFailure_ = failureOf(failure);
    return toError(failure);
  }
}

}  // namespace grade6
