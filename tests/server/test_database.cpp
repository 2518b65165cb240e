#include "tests/server/test_database.hpp"

#include <atomic>

namespace g6test {

std::string kindName(DatabaseKind kind) {
  return kind == DatabaseKind::Sqlite ? "Sqlite" : "Postgresql";
}

std::unique_ptr<TestDatabase> TestDatabase::make(DatabaseKind kind) {
  if (kind == DatabaseKind::Sqlite) {
    auto folder = std::make_unique<TempDir>("g6server");
    std::string where = (folder->path() / "reports.sqlite").string();
    return std::unique_ptr<TestDatabase>(new TestDatabase(kind, where, std::move(folder), {}));
  }
  return nullptr;
}

std::string TestDatabase::whyNot(DatabaseKind kind) {
  return kindName(kind) + " is not set up here";
}

TestDatabase::TestDatabase(DatabaseKind kind, std::string where, std::unique_ptr<TempDir> folder,
                           std::string postgresName)
    : kind_(kind), where_(std::move(where)), folder_(std::move(folder)),
      postgresName_(std::move(postgresName)) {}

TestDatabase::~TestDatabase() = default;

}  // namespace g6test
