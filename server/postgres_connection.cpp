#include "server/postgres_connection.hpp"

#include <libpq-fe.h>

#include <unordered_map>
#include <vector>

namespace grade6::server {

namespace {

struct FinishConnection {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ClearResult {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ClearResult>;

std::string lastError(PGconn* connection) {
  std::string text = PQerrorMessage(connection);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "the database did not answer" : text;
}

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(PGconn* connection) : connection_(connection) {}

  SqlKind kind() const override { return SqlKind::Postgresql; }

  Result<SqlRows> run(std::string_view sql, std::span<const SqlParam> params) override {
    // A connection lost between two transactions is opened again once; inside one, the
    // transaction is lost anyway and the caller's rollback reports it.
    if (PQstatus(connection_.get()) == CONNECTION_BAD && !inTransaction_) {
      PQreset(connection_.get());
      statements_.clear();
      if (PQstatus(connection_.get()) == CONNECTION_BAD) return Error{lastError(connection_.get())};
    }
    auto name = prepared(sql);
    if (!name) return Error{name.error()};

    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (const auto* text = std::get_if<std::string>(&params[i])) {
        texts[i] = *text;
        values[i] = texts[i].c_str();
      } else if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
        texts[i] = std::to_string(*number);
        values[i] = texts[i].c_str();
      }
    }
    ResultHandle result(PQexecPrepared(connection_.get(), name->c_str(),
                                       static_cast<int>(params.size()), values.data(), nullptr,
                                       nullptr, 0));
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      std::string error =
          result ? PQresultErrorMessage(result.get()) : lastError(connection_.get());
      while (!error.empty() && error.back() == '\n') error.pop_back();
      return Error{error};
    }
    SqlRows rows;
    const int count = PQntuples(result.get()), columns = PQnfields(result.get());
    rows.rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
      auto& row = rows.rows.emplace_back();
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result.get(), r, c))
          row.emplace_back();
        else
          row.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                       static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
      }
    }
    trackTransaction(sql);
    return rows;
  }

  Status script(std::string_view sql) override {
    ResultHandle result(PQexec(connection_.get(), std::string(sql).c_str()));
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return Error{lastError(connection_.get())};
    return {};
  }

  Status begin() override {
    auto begun = run("BEGIN", {});
    if (!begun) return Error{begun.error()};
    return {};
  }

 private:
  void trackTransaction(std::string_view sql) {
    if (sql == "BEGIN") inTransaction_ = true;
    if (sql == "COMMIT" || sql == "ROLLBACK") inTransaction_ = false;
  }

  Result<std::string> prepared(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found != statements_.end()) return found->second;
    std::string name = "g6s" + std::to_string(statements_.size() + 1);
    ResultHandle result(
        PQprepare(connection_.get(), name.c_str(), std::string(sql).c_str(), 0, nullptr));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      std::string error = result ? PQresultErrorMessage(result.get()) : lastError(connection_.get());
      while (!error.empty() && error.back() == '\n') error.pop_back();
      return Error{error};
    }
    statements_.emplace(std::string(sql), name);
    return name;
  }

  std::unique_ptr<PGconn, FinishConnection> connection_;
  std::unordered_map<std::string, std::string> statements_;
  bool inTransaction_ = false;
};

}  // namespace

std::string withoutPassword(const std::string& url) {
  // postgresql://user:secret@host/db: the secret lies between the first ':' after the scheme
  // and the '@' that ends the user part.
  std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  std::size_t at = url.find('@', scheme + 3);
  std::size_t slash = url.find('/', scheme + 3);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) {
    std::size_t query = url.find("password=");
    return query == std::string::npos ? url : url.substr(0, query) + "password=...";
  }
  std::size_t colon = url.find(':', scheme + 3);
  std::string text = url;
  if (colon != std::string::npos && colon < at) text = url.substr(0, colon) + ":...@" + url.substr(at + 1);
  std::size_t query = text.find("password=");
  if (query != std::string::npos) text = text.substr(0, query) + "password=...";
  return text;
}

Result<std::unique_ptr<SqlConnection>> openPostgresql(const std::string& url) {
  std::unique_ptr<PGconn, FinishConnection> connection(PQconnectdb(url.c_str()));
  if (!connection) return Error{withoutPassword(url) + ": out of memory"};
  if (PQstatus(connection.get()) != CONNECTION_OK)
    return Error{withoutPassword(url) + ": " + lastError(connection.get())};
  // Quiet notices ("relation already exists, skipping") stay off standard error.
  PQsetNoticeProcessor(connection.get(), [](void*, const char*) {}, nullptr);
  return std::unique_ptr<SqlConnection>(std::make_unique<PostgresConnection>(connection.release()));
}

}  // namespace grade6::server
