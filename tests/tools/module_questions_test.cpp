#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/sample_tree.hpp"
#include "tools/make-content/lesson_modules.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {
namespace {

std::vector<LessonModule> scoredModules() {
  std::vector<LessonModule> scored;
  for (const LessonRecord* item : g6test::sampleCatalogue().items())
    for (const LessonModule& module : lessonModules(*item))
      if (module.kind != ModuleKind::Unscored) scored.push_back(module);
  return scored;
}

// "۱۳" as 13; -1 for anything else.
int westernNumber(const std::string& persian) {
  int value = 0;
  if (persian.empty() || persian.size() % 2) return -1;
  for (std::size_t i = 0; i < persian.size(); i += 2) {
    const auto lead = static_cast<unsigned char>(persian[i]);
    const auto digit = static_cast<unsigned char>(persian[i + 1]) - 0xb0;
    if (lead != 0xdb || digit < 0 || digit > 9) return -1;
    value = value * 10 + digit;
  }
  return value;
}

TEST(PersianWordsTest, NumbersAndTitles) {
  EXPECT_EQ(persianNumber(0), "۰");
  EXPECT_EQ(persianNumber(1234567890), "۱۲۳۴۵۶۷۸۹۰");
  EXPECT_EQ(persianNumber(-7), "-۷");
  EXPECT_EQ(moduleTitle({"o_f3_i2", ModuleKind::Exercise, "olum", 3}), "علوم — درس ۳");
  EXPECT_EQ(moduleTitle({"as_f17_i1", ModuleKind::Exercise, "Asemani", 17}),
            "هدیه‌های آسمان — درس ۱۷");
  EXPECT_EQ(moduleTitle({"sh_olum2", ModuleKind::Unscored, "olum", 2, LessonPlace::ExtraModule}),
            "علوم — شعر ۲");
  EXPECT_EQ(art::subjectTitle("unknown"), "unknown");
}

TEST(ModuleQuestionsTest, ButtonNames) {
  EXPECT_EQ(rightChoiceButton(2), "ok_2");
  EXPECT_EQ(wrongChoiceButton(2, 3), "no_2_3");
}

// The sums of mathematics are right, and no wrong choice is the answer or below one.
TEST(ModuleQuestionsTest, SumsHaveTheirRightAnswer) {
  int sums = 0;
  for (const LessonModule& module : scoredModules()) {
    if (module.subject != "Riazi") continue;
    for (const Question& q : moduleQuestions(module)) {
      SCOPED_TRACE(module.name + ": " + q.prompt);
      const auto space = q.prompt.find(' ');
      const auto equals = q.prompt.find(" = ?");
      ASSERT_NE(equals, std::string::npos);
      const int a = westernNumber(q.prompt.substr(0, space));
      const int b = westernNumber(q.prompt.substr(q.prompt.rfind(' ', equals - 1) + 1,
                                                  equals - q.prompt.rfind(' ', equals - 1) - 1));
      const std::string sign =
          q.prompt.substr(space + 1, q.prompt.find(' ', space + 1) - space - 1);
      ASSERT_GE(a, 0);
      ASSERT_GE(b, 0);
      const int answer = sign == "+" ? a + b : sign == "-" ? a - b : sign == "×" ? a * b : -1;
      ASSERT_GE(answer, 1) << sign;
      EXPECT_EQ(westernNumber(q.choices[q.right]), answer);
      for (int place = 0; place < kChoices; ++place) {
        EXPECT_GE(westernNumber(q.choices[place]), 1);
        if (place != q.right) {
          EXPECT_NE(westernNumber(q.choices[place]), answer);
        }
      }
      ++sums;
    }
  }
  EXPECT_GT(sums, 0);
}

// Three different choices per question, different questions within a module, the right choice
// in every place now and then, and no two modules alike; the same module always asks the same.
TEST(ModuleQuestionsTest, QuestionsDifferAndRepeatExactly) {
  std::map<int, int> rightPlaces;
  std::set<std::string> modules;
  for (const LessonModule& module : scoredModules()) {
    SCOPED_TRACE(module.name);
    const auto questions = moduleQuestions(module);
    std::set<std::string> asked;
    std::string all;
    for (const Question& q : questions) {
      EXPECT_EQ(std::set<std::string>(q.choices.begin(), q.choices.end()).size(), 3u) << q.prompt;
      EXPECT_TRUE(asked.insert(q.prompt + q.choices[q.right]).second) << q.prompt;
      ++rightPlaces[q.right];
      all += q.prompt + "|" + q.choices[0] + q.choices[1] + q.choices[2] + "|";
    }
    EXPECT_TRUE(modules.insert(all).second) << "asks as another module does";
    const auto again = moduleQuestions(module);
    ASSERT_EQ(again.size(), questions.size());
    for (std::size_t k = 0; k < again.size(); ++k) {
      EXPECT_EQ(again[k].prompt, questions[k].prompt);
      EXPECT_EQ(again[k].choices, questions[k].choices);
      EXPECT_EQ(again[k].right, questions[k].right);
    }
  }
  EXPECT_EQ(modules.size(), 247u);
  EXPECT_EQ(rightPlaces.size(), 3u);
  for (const auto& [place, count] : rightPlaces) EXPECT_GT(count, 100) << place;
  EXPECT_TRUE(moduleQuestions({"o_f3_a1", ModuleKind::Unscored, "olum", 3}).empty());
}

}  // namespace
}  // namespace grade6::tools
