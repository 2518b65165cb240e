#include "report/lesson_values.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

using Scores = std::vector<std::optional<std::string>>;

struct MidCase {
  Scores scores;
  int expected;
};

void PrintTo(const MidCase& c, std::ostream* os) {
  for (const auto& score : c.scores) *os << (score ? "\"" + *score + "\" " : "absent ");
}

class MidTest : public ::testing::TestWithParam<MidCase> {};

TEST_P(MidTest, AveragesTheNumbersAndDropsTheFraction) {
  platform::DebugLog log;
  log.setSink([](std::string_view) {});
  EXPECT_EQ(mid(GetParam().scores, log), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scores, MidTest,
                         ::testing::Values(MidCase{{"3"}, 3}, MidCase{{"4", "3"}, 3},
                                           MidCase{{"4", std::nullopt}, 2}, MidCase{{"1", "2"}, 1},
                                           MidCase{{"4", "4"}, 4},
                                           // Absent, empty and what reads as no number all count 0.
                                           MidCase{{std::nullopt}, 0}, MidCase{{""}, 0},
                                           MidCase{{"x"}, 0}, MidCase{{"3x", "4"}, 2},
                                           MidCase{{"inf", "4"}, 2}, MidCase{{"nan"}, 0},
                                           MidCase{{"1e300", "4"}, 2},
                                           // A number with a fraction counts its whole part.
                                           MidCase{{"3.9", "4"}, 3}),
                         // The scores in order: {"3.9", absent} as "3_point_9_and_absent".
                         [](const auto& info) {
                           std::string name;
                           for (const auto& score : info.param.scores) {
                             std::string spelt = score ? *score : "absent";
                             if (auto dot = spelt.find('.'); dot != std::string::npos)
                               spelt.replace(dot, 1, " point ");
                             name += (name.empty() ? "" : "_and_") + g6test::rowNameOf(spelt);
                           }
                           return name;
                         });

TEST(MidLogTest, LogsTheCountOnceAndTheRunningSumAfterEachScore) {
  platform::DebugLog log;
  log.setSink([](std::string_view) {});
  log.startRecording();
  Scores scores{"4", std::nullopt, "3"};
  mid(scores, log);
  EXPECT_THAT(log.lines(), ::testing::ElementsAre("length=3", "sum=4", "sum=4", "sum=7"));
}

class LessonValuesTest : public ::testing::Test {
 protected:
  g6test::TempDir dir;
  platform::Storage storage{dir.path() / "private", dir.path() / "install"};
  Catalogue catalogue{storage};
  LessonItems items{catalogue};
  LessonValues values{catalogue, items};

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& row : values.rows()) out.push_back(row.name);
    return out;
  }
};

// The order in which the values are computed and sent, and the exercises behind each value, all
// come from the item table; this pins them to the report card's own table.
TEST_F(LessonValuesTest, NinetyTwoValuesSubjectBySubjectInAscendingLessons) {
  std::vector<std::string> expected;
  auto lessons = [&](const std::string& prefix, int last, std::set<int> skipped = {}) {
    for (int n = 1; n <= last; ++n)
      if (!skipped.count(n)) expected.push_back("k_" + prefix + "_f" + std::to_string(n));
  };
  lessons("ej", 24);
  lessons("as", 17);
  lessons("d", 17, {7, 13});
  lessons("ns", 17, {7, 13});
  lessons("o", 14);
  lessons("r", 7);
  ASSERT_EQ(expected.size(), LessonValues::kCount);
  EXPECT_EQ(names(), expected);
}

TEST_F(LessonValuesTest, EachValueTakesExactlyItsLessonsExercisesInAscendingNumber) {
  std::map<std::string, int> counts;
  int total = 0;
  for (const auto& row : values.rows()) {
    counts[row.name] = static_cast<int>(row.testIds.size());
    total += static_cast<int>(row.testIds.size());
    std::string base = row.name.substr(2) + "_i";  // "o_f3_i"
    for (std::size_t m = 0; m < row.testIds.size(); ++m)
      EXPECT_EQ(row.testIds[m], base + std::to_string(m + 1)) << row.name;
  }
  EXPECT_EQ(total, 239);
  const int riazi[] = {30, 13, 20, 15, 21, 17, 13};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(counts["k_r_f" + std::to_string(n)], riazi[n - 1]);
  for (int n : {6, 9, 17}) EXPECT_EQ(counts["k_d_f" + std::to_string(n)], 1);
  for (int n : {1, 2, 3, 4, 5, 8, 10, 11, 12, 14, 15, 16})
    EXPECT_EQ(counts["k_d_f" + std::to_string(n)], 2);
  EXPECT_EQ(counts["k_o_f1"], 1);
  for (int n = 2; n <= 14; ++n) EXPECT_EQ(counts["k_o_f" + std::to_string(n)], 2);
  for (const char* one : {"k_ej_f", "k_as_f", "k_ns_f"})
    for (const auto& [name, count] : counts) {
      if (name.starts_with(one)) {
        EXPECT_EQ(count, 1) << name;
      }
    }
}

TEST_F(LessonValuesTest, UnsetBeforeTheFirstComputation) {
  EXPECT_FALSE(values.computed());
  EXPECT_TRUE(values.names("k_o_f3"));
  EXPECT_EQ(values.value("k_o_f3"), std::nullopt);
  EXPECT_FALSE(values.names("k_o_f15"));
  EXPECT_FALSE(values.names("k_d_f7"));
}

}  // namespace
}  // namespace grade6
