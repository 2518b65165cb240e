// The server's database on SQLite and on PostgreSQL: its migrations, its transactions, and
// several servers on one database.

#include <gmock/gmock.h>

#include <thread>

#include "server/database.hpp"
#include "server/migrations.hpp"
#include "server/postgres_connection.hpp"
#include "tests/server/test_database.hpp"

namespace g6test {
namespace {

using grade6::server::Database;
using grade6::server::SqlConnection;
using grade6::server::SqlParam;
using grade6::server::Status;

class DatabaseTest : public testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    database = TestDatabase::make(GetParam());
    if (!database && TestDatabase::installed(GetParam())) FAIL() << TestDatabase::whyNot(GetParam());
    if (!database) GTEST_SKIP() << TestDatabase::whyNot(GetParam());
  }
  std::unique_ptr<TestDatabase> database;
};

TEST_P(DatabaseTest, ServersOpeningOneDatabaseAtOnceApplyEachMigrationOnce) {
  std::vector<std::unique_ptr<Database>> opened(6);
  std::vector<std::string> errors(opened.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < opened.size(); ++i)
    threads.emplace_back([&, i] {
      auto db = Database::open(database->where(), 1);
      if (db) opened[i] = std::move(*db);
      else errors[i] = db.error();
    });
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < opened.size(); ++i) ASSERT_TRUE(opened[i]) << errors[i];
  auto versions = opened[0]->with([](SqlConnection& c) {
    return c.run("SELECT version FROM schema_version ORDER BY version");
  });
  ASSERT_TRUE(versions) << versions.error();
  ASSERT_EQ(versions->rows.size(), grade6::server::migrations().size());
  for (std::size_t i = 0; i < versions->rows.size(); ++i)
    EXPECT_EQ(versions->number(i, 0), grade6::server::migrations()[i].version);
}

TEST_P(DatabaseTest, ADatabaseOfANewerServerIsRefusedAndLeftAsItIs) {
  {
    auto db = Database::open(database->where(), 1);
    ASSERT_TRUE(db) << db.error();
    auto bumped = (*db)->with([](SqlConnection& c) {
      return c.script("INSERT INTO schema_version (version) VALUES (9999)");
    });
    ASSERT_TRUE(bumped) << bumped.error();
  }
  auto again = Database::open(database->where(), 1);
  ASSERT_FALSE(again);
  EXPECT_THAT(again.error(), testing::HasSubstr("schema version 9999, newer than this grade6-server knows"));
}

TEST_P(DatabaseTest, AFailedTransactionLeavesNothingAndParametersAreNeverSql) {
  auto db = Database::open(database->where(), 2);
  ASSERT_TRUE(db) << db.error();
  const std::string hostile = "x'); DROP TABLE reports; --";
  Status failed = (*db)->with([&](SqlConnection& c) {
    return grade6::server::inTransaction(c, [&]() -> Status {
      const std::array<SqlParam, 2> params{std::int64_t{1}, hostile};
      if (auto r = c.run("INSERT INTO reports (received_ms, pupil_id, grade, kar, remote) "
                         "VALUES ($1, $2, 'grd06', '0', 'here')",
                         params);
          !r)
        return platform::Error{r.error()};
      auto bad = c.run("INSERT INTO no_such_table VALUES (1)");
      if (!bad) return platform::Error{bad.error()};
      return {};
    });
  });
  EXPECT_FALSE(failed);
  auto count = (*db)->with([](SqlConnection& c) { return c.run("SELECT COUNT(*) FROM reports"); });
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(count->number(0, 0, -1), 0);
  // Stored as the text it is, not run.
  Status stored = (*db)->with([&](SqlConnection& c) -> Status {
    const std::array<SqlParam, 1> params{hostile};
    auto r = c.run("INSERT INTO reports (received_ms, pupil_id, grade, kar, remote) "
                   "VALUES (1, $1, 'grd06', '0', 'here')",
                   params);
    if (!r) return platform::Error{r.error()};
    return {};
  });
  ASSERT_TRUE(stored) << stored.error();
  auto back = (*db)->with([](SqlConnection& c) { return c.run("SELECT pupil_id FROM reports"); });
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->at(0, 0), hostile);
}

INSTANTIATE_TEST_SUITE_P(Databases, DatabaseTest,
                         testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         [](const auto& info) { return kindName(info.param); });

TEST(DatabaseNameTest, APasswordInTheUrlNeverReachesALogLine) {
  using grade6::server::withoutPassword;
  EXPECT_EQ(withoutPassword("postgresql://school:s3cret@db.example/reports"),
            "postgresql://school:...@db.example/reports");
  EXPECT_EQ(withoutPassword("postgresql:///reports?host=/run/pg&password=s3cret"),
            "postgresql:///reports?host=/run/pg&password=...");
  EXPECT_EQ(withoutPassword("postgresql://school@db.example/reports"),
            "postgresql://school@db.example/reports");
  auto refused = Database::open("postgresql://school:s3cret@127.0.0.1:1/reports", 1);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), testing::Not(testing::HasSubstr("s3cret")));
}

}  // namespace
}  // namespace g6test
