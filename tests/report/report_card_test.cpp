#include <gmock/gmock.h>

#include "app/main_menu.hpp"
#include "report_fixture.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using testing::ReportTest;

struct ComputationCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> scores;  // test id, score, in writing order
  const char* value;
  int expected;
};

void PrintTo(const ComputationCase& c, std::ostream* os) {
  *os << c.what;
}

class ComputationTest : public ReportTest, public ::testing::WithParamInterface<ComputationCase> {};

TEST_P(ComputationTest, TheLessonValueAveragesItsExercises) {
  start();
  for (const auto& [testId, stored] : GetParam().scores) score(testId, stored);
  app->shell->karnameh_Clicked();
  EXPECT_EQ(value(GetParam().value), GetParam().expected);
}

std::vector<std::pair<std::string, std::string>> riaziLessonOne() {
  std::vector<std::pair<std::string, std::string>> scores;
  for (int m = 1; m <= 29; ++m) scores.push_back({"r_f1_i" + std::to_string(m), "4"});
  return scores;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputationTest,
    ::testing::Values(
        ComputationCase{"one exercise at 3", {{"ej_f5_i1", "3"}}, "k_ej_f5", 3},
        ComputationCase{"4 and one never done", {{"o_f3_i2", "4"}}, "k_o_f3", 2},
        ComputationCase{"4 and 3", {{"d_f2_i1", "4"}, {"d_f2_i2", "3"}}, "k_d_f2", 3},
        ComputationCase{"Riazi 1: 29 at 4, the thirtieth missing", riaziLessonOne(), "k_r_f1", 3},
        ComputationCase{"an empty score", {{"ns_f8_i1", ""}}, "k_ns_f8", 0},
        // The last attempt counts: the score map holds the row stored last.
        ComputationCase{"a later attempt", {{"as_f17_i1", "1"}, {"as_f17_i1", "4"}}, "k_as_f17", 4},
        // A quiz is scored but is no exercise of the lesson.
        ComputationCase{"a quiz", {{"o_f10_az1", "4"}}, "k_o_f10", 0}),
    [](const auto& info) { return g6test::rowNameOf(info.param.what); });

TEST_F(ReportTest, NoScoresGiveNinetyTwoZeros) {
  start();
  EXPECT_EQ(app->shell->field("k_o_f3"), "null");
  app->shell->karnameh_Clicked();
  const LessonValues& values = app->shell->reportCard().values();
  ASSERT_EQ(values.rows().size(), 92u);
  for (const auto& row : values.rows()) EXPECT_EQ(values.value(row.name), 0) << row.name;
  EXPECT_EQ(app->shell->field("k_o_f3"), "0");
}

// Each tap reads the scores again, so a score written since the last tap counts; the values are
// computed whether or not the packs are ready, and without them the menu stays and keeps running.
TEST_F(ReportTest, EachTapReadsTheScoresAgainAndOpensTheCardOnlyWithThePacks) {
  start();
  tap("karnameh");
  EXPECT_EQ(app->shell->field("k_o_f1"), "0");
  score("o_f1_i1", "4");
  tap("karnameh");
  EXPECT_EQ(app->shell->field("k_o_f1"), "4");
  EXPECT_EQ(app->label(), "maina");
  EXPECT_NE(app->shell->mainMenu().holder(), nullptr);
  EXPECT_TRUE(app->loop.frameTicked().connected("loop"));
  EXPECT_EQ(app->log.count("length=1"), 2 * 60);

  makePacksReady();
  score("o_f1_i1", "2");
  tap("karnameh");
  EXPECT_EQ(app->label(), "karnameh");
  EXPECT_EQ(app->shell->field("k_o_f1"), "2");
  EXPECT_EQ(app->shell->mainMenu().holder(), nullptr);
  EXPECT_FALSE(app->loop.frameTicked().connected("loop"));
  EXPECT_FALSE(app->stage.swiped().connected("onSwipe"));
}

}  // namespace
}  // namespace grade6
