#pragma once
// A fresh database for one test: an SQLite file in a temporary folder, or a database of its
// own in a private PostgreSQL cluster that the test process starts once (initdb and pg_ctl in a
// temporary folder, as an unprivileged user when the tests run as root) and stops at its end.

#include <memory>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace g6test {

enum class DatabaseKind { Sqlite, Postgresql };

std::string kindName(DatabaseKind kind);

class TestDatabase {
 public:
  // None when PostgreSQL's programs are not installed (whyNot says so).
  static std::unique_ptr<TestDatabase> make(DatabaseKind kind);
  static std::string whyNot(DatabaseKind kind);
  // Whether its programs are here: a database that is installed and does not start is a
  // failure, not a skip.
  static bool installed(DatabaseKind kind);
  ~TestDatabase();

  // What --database takes: the file, or the URL.
  const std::string& where() const { return where_; }
  DatabaseKind kind() const { return kind_; }

 private:
  TestDatabase(DatabaseKind kind, std::string where, std::unique_ptr<TempDir> folder);
  DatabaseKind kind_;
  std::string where_;
  std::unique_ptr<TempDir> folder_;
};

}  // namespace g6test
