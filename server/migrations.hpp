#pragma once
// The schema, as numbered migrations applied in order when the server opens its database. A
// database already at a later version than this program knows is refused, not altered.
// Several servers starting at once on one PostgreSQL apply each migration once.

#include "server/sql.hpp"

namespace grade6::server {

struct Migration {
  int version;
  const char* sqlite;
  const char* postgresql;
};

std::span<const Migration> migrations();

Status migrate(SqlConnection& connection);

// The version the database is at.
Result<int> schemaVersion(SqlConnection& connection);

}  // namespace grade6::server
