/*
 * Writes attempts through WriteScore, reloads them with readScore and checks that the score map
 * holds the attempt stored last for each test id. Map keys are the test id with "v" appended, so
 * o_f3_i2 is looked up as o_f3_i2v. start() has to run before query(), which opens the working
 * file over a connection of its own. The last test checks the plan of the score query instead of
 * its results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/store/database_fixture.hpp"

namespace grade6 {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The scores are written to o_f3_i2 in this order. An empty string is a score like any other, so
// {"4", ""} must show "" and not fall back to "4".
struct Attempts {
  std::vector<std::string> scores;
  std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Attempts. The quotes keep an empty score visible in a failure message.
void PrintTo(const Attempts& attempts, std::ostream* out) {
  for (const auto& score : attempts.scores) *out << '"' << score << "\" ";
  *out << "shows \"" << attempts.shown << '"';
}

class LastAttemptTest : public DatabaseTest, public ::testing::WithParamInterface<Attempts> {};

TEST_P(LastAttemptTest, TheScoreMapShowsTheAttemptStoredLast) {
  auto database = start();
  // Attempts of other tests in between, before and after, so no row order is a given.
  database->WriteScore("o_f3_i1", "1");
  for (const auto& score : GetParam().scores) {
    database->WriteScore("o_f3_i2", score);
    database->WriteScore("o_f3_i3", "3");
  }
  database->WriteScore("o_f3_i1", "2");

  database->readScore();

  EXPECT_EQ(database->score("o_f3_i2v"), GetParam().shown);
  EXPECT_EQ(database->score("o_f3_i1v"), "2");
  EXPECT_EQ(database->score("o_f3_i3v"), "3");
}

INSTANTIATE_TEST_SUITE_P(Attempts, LastAttemptTest,
                         ::testing::Values(Attempts{{"2", "4"}, "4"}, Attempts{{"4", "2"}, "2"},
                                           Attempts{{"4", "1", "3", "2"}, "2"},
                                           Attempts{{"4", ""}, ""}, Attempts{{"", "4"}, "4"}),
                         [](const auto& info) {
                           // Spells out empty scores to keep the names readable and distinct:
                           // {"4", ""} becomes 4_empty_shows_empty.
                           std::string name;
                           for (const auto& score : info.param.scores)
                             name += (score.empty() ? "empty" : score) + "_";
                           const std::string& shown = info.param.shown;
                           return name + "shows_" + (shown.empty() ? "empty" : shown);
                         });

// As after each exercise: every read replaces what an earlier read put in the map.
TEST_F(DatabaseTest, EachReadReplacesTheScoreAnEarlierReadGave) {
  auto database = start();
  for (const char* score : {"2", "4", "", "1"}) {
    database->WriteScore("o_f3_i2", score);
    database->readScore();
    EXPECT_EQ(database->score("o_f3_i2v"), score);
  }
}

// Many tests with many attempts each, in a scattered order, held against the rows themselves.
// The test ids include neighbours that sort closely: the empty id, a prefix, case, digits as
// text, a character outside ASCII.
TEST_F(DatabaseTest, EveryTestShowsItsLastAttempt) {
  std::vector<std::string> ids = {"",      "a",    "a ", "A", "a_f1",
                                  "a_f10", "a_f9", "10", "9", "\xc3\xa9"};
  for (int i = 0; i < 60; ++i)
    ids.push_back("t_f" + std::to_string(i) + "_i" + std::to_string(i % 7));
  auto database = start();
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::map<std::string, std::string> expected;
  for (int attempt = 0; attempt < 600; ++attempt) {
    const auto& id = ids[random() % ids.size()];
    const auto score = std::to_string(1 + random() % 4);
    database->WriteScore(id, score);
    // Overwriting keeps just the latest score per id, and ids never drawn stay out. The comparison
    // below is of whole maps, so a stray or missing entry fails too.
    expected[id + "v"] = score;
  }

  database->readScore();

  EXPECT_EQ(database->scores(), (Database::ScoreMap(expected.begin(), expected.end())));
}

TEST_F(DatabaseTest, TestIdsAndScoresAreStoredVerbatim) {
  const std::vector<std::pair<std::string, std::string>> attempts = {
      {"o_f3'_i2", "4'"},
      {"x; DROP TABLE TESTS; --", "2; DELETE FROM TESTS"},
      {"\"quoted\"", "');"},
  };
  auto database = start();
  for (const auto& [id, score] : attempts) database->WriteScore(id, score);
  // Drops what the writes logged, so the row line checked below comes from the read.
  log_.clear();

  database->readScore();

  for (const auto& [id, score] : attempts) EXPECT_EQ(database->score(id + "v"), score) << id;
  // Counts on a shipped TESTS table without rows; 3 also shows that neither the DROP nor the
  // DELETE text ran.
  EXPECT_EQ(query("SELECT COUNT(*) AS n FROM TESTS").value(0, "n"), "3");
  EXPECT_TRUE(log_.contains("row= 2; DELETE FROM TESTS  test id= x; DROP TABLE TESTS; --"));
}

TEST_F(DatabaseTest, TheScoreReadSeeksTheIndexInsteadOfScanningTests) {
  start();
  const auto plan = query("EXPLAIN QUERY PLAN " + std::string(Database::kScoreQuery));

  ASSERT_FALSE(plan.rows.empty());
  bool seeks = false;
  for (std::size_t row = 0; row < plan.rows.size(); ++row) {
    const auto detail = plan.value(row, "detail").value_or("");
    EXPECT_THAT(detail, Not(StartsWith("SCAN TESTS")));
    // SQLite reports a temporary b-tree when it has to sort or group rows itself because no index
    // delivers them in order.
    EXPECT_THAT(detail, Not(HasSubstr("TEMP B-TREE")));
    if (detail.starts_with("SEARCH TESTS USING") &&
        detail.find("TESTS_TestID") != std::string::npos)
      seeks = true;
  }
  EXPECT_TRUE(seeks);
}

}  // namespace
}  // namespace grade6
