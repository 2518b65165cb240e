/*
 * Implements SqlConnection on one SQLite handle. A statement given to run goes through a cache
 * keyed by its text: it is prepared on first use, then reset, bound and stepped to the end, with
 * its rows copied out as text. script goes around the cache. openSqlite sets the journal mode and
 * the connection's settings before it hands the connection over. The handle is opened without
 * SQLite's own mutex, so one thread at a time may use it.
 */
#include "server/sqlite_connection.hpp"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

namespace grade6::server {

namespace {

constexpr int kBusyTimeoutMs = 10000;

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// "$3" becomes "?3": the same numbered parameters, in SQLite's spelling.
std::string sqliteSpelling(std::string_view sql) {
  std::string text(sql);
  // Only the sign changes, so "$12" becomes "?12". Quoted text is not told apart: a literal
  // holding a dollar sign and a digit would change as well.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '$' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '?';
  return text;
}

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}

  SqlKind kind() const override { return SqlKind::Sqlite; }

  Result<SqlRows> run(std::string_view sql, std::span<const SqlParam> params) override {
    sqlite3_stmt* statement = prepared(sql);
    if (!statement) return Error{sqlite3_errmsg(db_.get())};
    // A cached statement keeps its last run's state and values. Binding to one that was stepped
    // and not reset fails, and a parameter left unbound would reuse an old value instead of NULL.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (std::size_t i = 0; i < params.size(); ++i) {
      int at = static_cast<int>(i + 1), bound = SQLITE_OK;
      // SQLITE_TRANSIENT makes SQLite copy the text, since the binding stays in the cached
      // statement after the caller's params are gone.
      if (const auto* text = std::get_if<std::string>(&params[i]))
        bound = sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
      else if (const auto* number = std::get_if<std::int64_t>(&params[i]))
        bound = sqlite3_bind_int64(statement, at, *number);
      else
        bound = sqlite3_bind_null(statement, at);
      if (bound != SQLITE_OK) return Error{sqlite3_errmsg(db_.get())};
    }
    SqlRows result;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
      int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) {
        // Copied before the reset, as later calls on the connection may overwrite the message.
        std::string error = sqlite3_errmsg(db_.get());
        sqlite3_reset(statement);
        return Error{error};
      }
      auto& row = result.rows.emplace_back();
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        // The type is asked before sqlite3_column_text, whose conversion may leave it undefined.
        // The byte count below comes after the conversion, so a number 12 arrives as "12" with 2
        // bytes.
        if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
          row.emplace_back();
          continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
      }
    }
    sqlite3_reset(statement);
    return result;
  }

  Status script(std::string_view sql) override {
    char* message = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string error = message ? message : sqlite3_errmsg(db_.get());
      sqlite3_free(message);
      return Error{error};
    }
    return {};
  }

  Status begin() override {
    auto begun = run("BEGIN IMMEDIATE", {});
    if (!begun) return Error{begun.error()};
    return {};
  }

 private:
  // Statements are the server's own constants, so the cache stays small.
  sqlite3_stmt* prepared(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found != statements_.end()) return found->second.get();
    std::string text = sqliteSpelling(sql);
    sqlite3_stmt* statement = nullptr;
    // On failure null goes back and the error stays on the connection, where run reads it.
    if (sqlite3_prepare_v3(db_.get(), text.c_str(), static_cast<int>(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      return nullptr;
    }
    return statements_.emplace(std::string(sql), StatementHandle(statement))
        .first->second.get();
  }

  std::unique_ptr<sqlite3, CloseDatabase> db_;
  // Declared after db_, so that the statements are finalized before the database closes.
  std::unordered_map<std::string, StatementHandle> statements_;
};

}  // namespace

Result<std::unique_ptr<SqlConnection>> openSqlite(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  int opened = sqlite3_open_v2(file.c_str(), &raw,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
  // Owned before the check, because SQLite usually gives a handle even when opening fails, and
  // that one must be closed too.
  std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  if (opened != SQLITE_OK)
    return Error{file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "cannot open")};
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  sqlite3_extended_result_codes(db.get(), 1);
  // WAL lets the pages read while a post commits; FULL syncs the log at every commit. Turning a
  // new file to WAL takes it whole for a moment, and SQLite answers another server opening it
  // then "busy" at once, without waiting in its busy handler: so wait here, as long as that would.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  // Extended codes are on, so the mask brings them back to the primary one: SQLITE_BUSY_RECOVERY
  // is 261, and 261 & 0xff is 5, SQLITE_BUSY. Another failure ends the loop and is left to the run
  // below.
  while ((sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) & 0xff) ==
             SQLITE_BUSY &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto connection = std::make_unique<SqliteConnection>(db.release());
  auto mode = connection->run("PRAGMA journal_mode=WAL", {});
  if (!mode) return Error{file.string() + ": " + mode.error()};
  // SQLite may answer with the old mode instead of an error when it cannot switch, so the answer
  // itself is compared.
  if (mode->at(0, 0) != "wal") return Error{file.string() + ": cannot use the write-ahead log"};
  // Both settings belong to the connection and not to the file, so every open sets them.
  if (auto set = connection->script("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"); !set)
    return Error{file.string() + ": " + set.error()};
  return std::unique_ptr<SqlConnection>(std::move(connection));
}

}  // namespace grade6::server
