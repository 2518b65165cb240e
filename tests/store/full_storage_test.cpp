// A storage with no room left: a score whose write fails is not lost for the run. It shows in the
// score map, the write says that the storage was full, and the next write stores it once there
// is room again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/store/database_fixture.hpp"
#include "tests/store/full_filesystem.hpp"

namespace grade6 {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The private storage on a tmpfs of its own, holding the working file and nothing more.
class FullStorageTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    std::string whyNot;
    full_ = g6test::FullFilesystem::mount(root_ / "private", 1200, whyNot);
    if (!full_) GTEST_SKIP() << whyNot;
  }
  void TearDown() override {
    full_.reset();
    DatabaseTest::TearDown();
  }

  std::unique_ptr<g6test::FullFilesystem> full_;
};

TEST_F(FullStorageTest, AScoreThatFindsNoRoomShowsAndIsStoredByTheNextWriteOnceThereIsRoom) {
  auto database = start();
  ASSERT_TRUE(database->WriteScore("o_f3_i1", "3") == Database::Written::All);
  full_->fill();
  ASSERT_EQ(full_->freeBytes(), 0u);

  EXPECT_EQ(database->WriteScore("o_f3_i2", "4"), Database::Written::KeptStorageFull);
  database->readScore();
  EXPECT_THAT(database->scores(), ElementsAre(Pair("o_f3_i1v", "3"), Pair("o_f3_i2v", "4")));
  // Still full: the next attempt waits behind the first, and both show.
  EXPECT_EQ(database->WriteScore("o_f3_i1", "1"), Database::Written::KeptStorageFull);
  EXPECT_EQ(database->score("o_f3_i1v"), "1");
  EXPECT_EQ(database->writeKept(), Database::Written::KeptStorageFull);

  full_->makeRoom();
  EXPECT_EQ(database->writeKept(), Database::Written::All);
  EXPECT_FALSE(database->hasKept());
  // Both rows, in the order they were scored, and the last attempt of each test shows.
  EXPECT_EQ(
      query("SELECT group_concat(TestID || '=' || Score) AS rows FROM TESTS").value(0, "rows"),
      "o_f3_i1=3,o_f3_i2=4,o_f3_i1=1");
  auto later = start();
  EXPECT_THAT(later->scores(), ElementsAre(Pair("o_f3_i1v", "1"), Pair("o_f3_i2v", "4")));
  EXPECT_EQ(query("PRAGMA integrity_check").value(0, "integrity_check"), "ok");
}

// Without a mount: SQLite's own "database or disk is full", from a page limit on the
// connection, is told from a failure of another kind.
TEST_F(DatabaseTest, SQLitesFullDatabaseIsToldFromOtherFailures) {
  start();
  SqlConnection connection;
  ASSERT_TRUE(connection.open(workingPath()).ok());
  auto pages = connection.run("PRAGMA page_count");
  ASSERT_TRUE(pages.ok());
  ASSERT_TRUE(connection.run("PRAGMA max_page_count = " + *pages->rows.at(0).at(0)).ok());
  const std::string insert =
      "INSERT INTO TESTS (TestID, ID, Score, Date) VALUES ('o_f3_i2', "
      "'null', hex(randomblob(8192)), 'd')";
  ASSERT_FALSE(connection.run(insert).ok());
  EXPECT_EQ(connection.lastFailure(), SqlFailure::StorageFull);

  ASSERT_FALSE(connection.run("INSERT INTO NO_SUCH_TABLE VALUES (1)").ok());
  EXPECT_EQ(connection.lastFailure(), SqlFailure::Other);
}

}  // namespace
}  // namespace grade6
