/*
 * Runs the database's start sequence on real files: the first-run copy out of the install folder,
 * later starts on the working file, reads that fail, and the user row that gives id and banner.
 * The fixture's start() builds a Database and calls initdb(), while query() changes or inspects
 * the same working file over a separate connection. Log lines show which path a start took, so
 * tests clear the log just before the step they examine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/store/database_fixture.hpp"

namespace grade6 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(DatabaseTest, FirstRunCopiesTheShippedFileAndReadsBoth) {
  auto database = start();

  EXPECT_THAT(log_.lines(), ElementsAre("no DB file.. Start Coping", "username: null"));
  // The start wrote nothing of its own into the copy.
  EXPECT_EQ(bytesOf(workingPath()), bytesOf(shippedPath()));
  EXPECT_THAT(database->scores(), IsEmpty());
  EXPECT_EQ(database->username(), std::nullopt);
}

// The copy holds the scores from then on: it is on the disk before it takes the working name.
TEST_F(DatabaseTest, TheFirstRunCopyIsFlushedBeforeItTakesItsName) {
  std::vector<std::pair<std::string, std::filesystem::path>> events;
  storage_->setFileEvents([&](std::string_view what, const std::filesystem::path& path) {
    events.emplace_back(what, path);
  });
  auto database = start();
  // The recorder refers to the local events and the storage outlives this test body, so it is
  // removed here.
  storage_->setFileEvents({});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "sync");
  EXPECT_EQ(events[0].second.parent_path(), workingPath().parent_path());
  EXPECT_TRUE(platform::isInterruptedWrite(events[0].second.filename().string()))
      << events[0].second;
  EXPECT_EQ(events[1].first, "rename");
  EXPECT_EQ(events[1].second, workingPath());
}

TEST_F(DatabaseTest, LaterStartsKeepTheWorkingFileAsItWas) {
  {
    auto first = start();
    first->WriteScore("o_f3_i2", "3");
    first->WriteScore("r_f1_i17", "");
  }
  // Taken after the scope has ended the first Database and before the next start, so the last
  // comparison shows that a start alone changes no byte.
  const auto before = bytesOf(workingPath());
  // An update of the app ships a file without the scores; it must not replace the working one.
  ASSERT_TRUE(platform::writeWholeFile(shippedPath(), platform::Bytes{1, 2, 3}).ok());
  log_.clear();

  auto second = start();

  EXPECT_EQ(log_.lines().front(), " DB file Exists");
  EXPECT_FALSE(log_.contains("no DB file.. Start Coping"));
  EXPECT_TRUE(log_.contains("row= 3  test id= o_f3_i2"));
  // A score is written under the test id but looked up with a "v" added: row o_f3_i2 is found as
  // o_f3_i2v.
  EXPECT_EQ(second->score("o_f3_i2v"), "3");
  EXPECT_EQ(second->score("r_f1_i17v"), "");  // stored empty: an entry, but no stars
  EXPECT_EQ(second->score("o_f3_i3v"), std::nullopt);
  EXPECT_EQ(bytesOf(workingPath()), before);
}

TEST_F(DatabaseTest, EveryOpenReadsAgain) {
  auto database = start();
  // These rows bypass the open Database, which learns of them only through the next initdb().
  query("INSERT INTO TESTS VALUES ('q_f2_i1', 'null', '2', 'd')");
  query("INSERT INTO USERS VALUES (7, 'b.jpg')");
  log_.clear();

  database->initdb();

  EXPECT_EQ(database->score("q_f2_i1v"), "2");
  EXPECT_EQ(database->username(), "7");
  // The order is part of the check: the score rows are read before the user row.
  EXPECT_THAT(log_.lines(), ElementsAre(" DB file Exists", "row= 2  test id= q_f2_i1",
                                        "row p4_ users =7", "username: 7"));
}

TEST_F(DatabaseTest, FailedReadsKeepWhatWasRead) {
  auto database = start();
  query("INSERT INTO USERS VALUES (42, 'spring.jpg')");
  database->WriteScore("o_f3_i2", "4");
  database->initdb();
  database->fetchBannerName();
  ASSERT_TRUE(platform::writeWholeFile(workingPath(), {}).ok());
  log_.clear();

  database->initdb();
  database->fetchBannerName();

  // An empty file opens as a database without tables, so the score read, the user read and the
  // banner read log one error each.
  EXPECT_EQ(log_.count(kErrorLine), 3);
  EXPECT_EQ(database->score("o_f3_i2v"), "4");
  EXPECT_EQ(database->username(), "42");
  EXPECT_EQ(database->banner(), "spring.jpg");
}

TEST_F(DatabaseTest, WithoutAUserRowTheIdIsTheTextNull) {
  auto database = start();
  log_.clear();

  database->fetchBannerName();
  database->WriteScore("o_f3_i2", "4");

  EXPECT_EQ(database->username(), std::nullopt);
  EXPECT_EQ(database->usernameText(), "null");
  EXPECT_EQ(database->banner(), "default.jpg");
  EXPECT_THAT(log_.lines(), ElementsAre("Banner : default.jpg"));
  // The written row carries the text form of the missing id.
  EXPECT_EQ(query("SELECT ID FROM TESTS").value(0, "ID"), "null");
}

TEST_F(DatabaseTest, TheFirstUserRowGivesIdAndBanner) {
  // This start only makes the working copy, whose USERS table the inserts need.
  start();
  query("INSERT INTO USERS VALUES (42, 'spring.jpg')");
  query("INSERT INTO USERS VALUES (43, 'autumn.jpg')");
  log_.clear();

  auto database = start();
  database->fetchBannerName();
  std::tm moment{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March.
  moment.tm_year = 2024 - 1900;
  moment.tm_mon = 2;
  moment.tm_mday = 1;
  moment.tm_hour = 12;
  moment.tm_min = 30;
  moment.tm_sec = 5;
  // -1 leaves mktime to decide on daylight saving; the expected row holds this same local time.
  moment.tm_isdst = -1;
  database->setMydate(std::chrono::system_clock::from_time_t(std::mktime(&moment)));
  database->WriteScore("o_f3_i2", "4");

  EXPECT_EQ(database->username(), "42");
  EXPECT_EQ(database->banner(), "spring.jpg");
  EXPECT_THAT(log_.lines(), ElementsAre(" DB file Exists", "row p4_ users =42", "username: 42",
                                        "Banner : spring.jpg"));
  const auto row = query("SELECT * FROM TESTS");
  ASSERT_EQ(row.rows.size(), 1u);
  EXPECT_THAT(row.rows[0], ElementsAre("o_f3_i2", "42", "4", "2024-03-01 12:30:05"));
}

TEST_F(DatabaseTest, WithoutTheShippedFileNothingIsOpenedAndTheNextStartCopies) {
  const auto shipped = bytesOf(shippedPath());
  std::filesystem::remove(shippedPath());

  auto database = start();
  database->WriteScore("o_f3_i2", "4");

  EXPECT_THAT(log_.lines(), ElementsAre("no DB file.. Start Coping", kErrorLine, kErrorLine));
  // Even an empty file here would make the next start log " DB file Exists" and skip the copy.
  EXPECT_FALSE(std::filesystem::exists(workingPath()));

  ASSERT_TRUE(platform::writeWholeFile(shippedPath(), shipped).ok());
  log_.clear();
  // The same Database object recovers, without being built anew.
  database->initdb();
  EXPECT_THAT(log_.lines(), ElementsAre("no DB file.. Start Coping", "username: null"));
  EXPECT_EQ(bytesOf(workingPath()), shipped);
}

}  // namespace
}  // namespace grade6
