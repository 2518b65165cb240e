#pragma once
// A connection to PostgreSQL through libpq, from a connection URL (postgresql://...). A commit
// returns once the server has it durable (the server's synchronous_commit, on by default).

#include <memory>
#include <string>

#include "server/sql.hpp"

namespace grade6::server {

Result<std::unique_ptr<SqlConnection>> openPostgresql(const std::string& url);

// The URL without its password, for log lines.
std::string withoutPassword(const std::string& url);

}  // namespace grade6::server
