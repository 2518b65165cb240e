/*
 * Reads result cells with bounds checks, and ends transactions through the connection's own run.
 */
#include "server/sql.hpp"

#include <charconv>

namespace grade6::server {

SqlValue SqlRows::at(std::size_t row, std::size_t column) const {
  if (row >= rows.size() || column >= rows[row].size()) return std::nullopt;
  return rows[row][column];
}

std::int64_t SqlRows::number(std::size_t row, std::size_t column, std::int64_t fallback) const {
  SqlValue value = at(row, column);
  if (!value) return fallback;
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  // The whole cell must be one number: "12" gives 12, while "12a", an empty text or a number
  // beyond 64 bits gives the fallback.
  if (error != std::errc() || end != value->data() + value->size()) return fallback;
  return number;
}

Status SqlConnection::commit() {
  auto done = run("COMMIT");
  if (!done) return Error{done.error()};
  return {};
}

Status SqlConnection::rollback() {
  auto done = run("ROLLBACK");
  if (!done) return Error{done.error()};
  return {};
}

}  // namespace grade6::server
