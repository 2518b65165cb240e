#pragma once
// A connection to an SQLite file in WAL mode with synchronous=FULL: a commit is on the disk
// when it returns. Waits up to the busy timeout for another writer, in this or another process.

#include <filesystem>
#include <memory>

#include "server/sql.hpp"

namespace grade6::server {

Result<std::unique_ptr<SqlConnection>> openSqlite(const std::filesystem::path& file);

}  // namespace grade6::server
