/*
 * Checks which modules each lesson is made of, by running lessonModules over records of the real
 * catalogue. Some tests compare exact names for chosen lessons; others walk the whole catalogue
 * for totals and for rules that every module must keep. A change to the catalogue or to the naming
 * of modules therefore shows up here, and the expected numbers have to change with it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"
#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {
namespace {

using ::testing::ElementsAreArray;

// The catalogue is built from the storage, so the storage must stay declared first.
class LessonModulesTest : public ::testing::Test {
 protected:
  std::vector<std::string> namesOf(LessonId id) {
    const LessonRecord* item = catalogue.lessonById(id);
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that gives back a
    // value. An unknown id yields an empty list, and the caller's comparison fails as well.
    EXPECT_NE(item, nullptr) << id;
    std::vector<std::string> names;
    if (item)
      for (const auto& module : lessonModules(*item)) names.push_back(module.name);
    return names;
  }

  platform::Storage storage{"", ""};
  Catalogue catalogue{storage};
};

struct ItemCase {
  LessonId id;
  std::vector<std::string> names;
};

TEST_F(LessonModulesTest, ItemsOfChosenLessons) {
  // In these ids a 6 and a subject digit come before the lesson number: 6110 is lesson 10 of
  // subject 1, hence "o_f10". The last case differs: 6116 is an extra module with a name of its
  // own.
  const ItemCase cases[] = {
      {611, {"o_f1_a1", "o_f1_i1", "o_f1_az1"}},
      {613, {"o_f3_a1", "o_f3_i1", "o_f3_i2", "o_f3_az1"}},
      {6110, {"o_f10_a1", "o_f10_a2", "o_f10_i1", "o_f10_i2", "o_f10_az1"}},
      {6212, {"ej_f12_i1"}},
      {638, {"ns_f8_a1", "ns_f8_i1"}},
      {655, {"d_f5_a1", "d_f5_i1", "d_f5_i2"}},
      {656, {"d_f6_a1", "d_f6_i1"}},
      {6517, {"d_f17_a1", "d_f17_i1"}},
      {661,
       {"q_f1_a1", "q_f1_a2", "namaz_s_a1", "namaz_s_a2", "namaz_z_a1", "namaz_a_a1",
        "namaz_a_a2"}},
      {6614, {"q_f14_a1", "q_f14_a2", "q_f14_a3"}},
      {675, {"sh_f5_a1"}},
      {6810, {"tb_f10_a1"}},
      {6917, {"as_f17_i1"}},
      {6116, {"sh_olum2"}},
  };
  for (const auto& c : cases) EXPECT_THAT(namesOf(c.id), ElementsAreArray(c.names)) << c.id;
}

TEST_F(LessonModulesTest, RiaziLessonsHoldEveryPage) {
  auto first = namesOf(641);
  // Four "a" pages at indexes 0 to 3 and thirty "i" pages at 4 to 33 make 34.
  ASSERT_EQ(first.size(), 34u);
  EXPECT_EQ(first[3], "r_f1_a4");
  EXPECT_EQ(first[4], "r_f1_i1");
  EXPECT_EQ(first.back(), "r_f1_i30");
  EXPECT_EQ(namesOf(647).back(), "r_f7_i13");
}

// The lesson screens offer 384 items, 239 of them exercises and 8 quizzes, spread over the
// subjects as below; the extra modules of olum are not among them.
TEST_F(LessonModulesTest, TotalsOverEveryLesson) {
  std::map<std::string, int> perSubject;
  int exercises = 0, quizzes = 0, all = 0;
  for (const LessonRecord* item : catalogue.items()) {
    // Extra modules would otherwise raise the count for olum above its 52.
    if (item->kind == LessonKind::ExtraModule) continue;
    auto modules = lessonModules(*item);
    EXPECT_FALSE(modules.empty()) << item->lessonId;
    for (const auto& module : modules) {
      ++all;
      ++perSubject[item->subject->folder];
      // The comparison adds 1 when true and 0 when false.
      exercises += module.kind == ModuleKind::Exercise;
      quizzes += module.kind == ModuleKind::Quiz;
    }
  }
  EXPECT_EQ(all, 384);
  EXPECT_EQ(exercises, 239);
  EXPECT_EQ(quizzes, 8);
  // Compares whole maps, so a subject that is missing or unexpected fails too. The nine counts add
  // up to the 384 above.
  EXPECT_EQ(perSubject, (std::map<std::string, int>{{"olum", 52},
                                                    {"ejtemai", 24},
                                                    {"farsi", 30},
                                                    {"Riazi", 149},
                                                    {"dikte", 42},
                                                    {"qoran", 46},
                                                    {"sher", 14},
                                                    {"talebox", 10},
                                                    {"Asemani", 17}}));
}

// Each module knows its subject and lesson, for its title; an extra module its own number.
TEST_F(LessonModulesTest, ModulesKnowTheirSubjectAndLesson) {
  for (const LessonRecord* item : catalogue.items())
    for (const auto& module : lessonModules(*item)) {
      EXPECT_EQ(module.subject, item->subject->folder) << module.name;
      const bool extra = item->kind == LessonKind::ExtraModule;
      EXPECT_EQ(module.place, extra ? LessonPlace::ExtraModule : LessonPlace::Lesson)
          << module.name;
      if (!extra) {
        EXPECT_EQ(module.lesson, item->number) << module.name;
      }
    }
  // The id ends in 16, but the module must carry its own number, 2, as in its name "sh_olum2".
  const LessonRecord* second = catalogue.lessonById(6116);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(lessonModules(*second).at(0).lesson, 2);
}

// A module lesson is its one module, the catalogue's module name, and unscored.
TEST_F(LessonModulesTest, ModuleItemsAreTheCataloguesModules) {
  for (const LessonRecord* item : catalogue.items()) {
    // Folder lessons are made of several pages and have no single module to compare; every other
    // kind is checked, extra modules included.
    if (item->kind == LessonKind::Folder) continue;
    auto modules = lessonModules(*item);
    // Must stop the test on a wrong size, as the next lines read the first element.
    ASSERT_EQ(modules.size(), 1u) << item->lessonId;
    EXPECT_EQ(modules[0].name, item->moduleName.value_or("")) << item->lessonId;
    EXPECT_EQ(modules[0].kind, ModuleKind::Unscored) << item->lessonId;
  }
}

}  // namespace
}  // namespace grade6::tools
