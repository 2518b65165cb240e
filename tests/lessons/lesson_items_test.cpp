/*
 * Checks the table of lesson items built from the catalogue: its totals, the rules its rows obey,
 * and what lookups by control, test id, page and lesson return. The sweeping tests walk the rows
 * and work out the expected fields from names and catalogue records, while the spot tests compare
 * chosen rows with values written out in full, so a mistake shared by rule and table still shows.
 * Lookups must return the table's own rows, which the tests check by address. The fixture builds
 * storage, catalogue and table anew for each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/catalogue.hpp"
#include "content/subject_record.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/lesson_pages.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class LessonItemsTest : public ::testing::Test {
 protected:
  static std::vector<std::string> names(std::span<const LessonItem> items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.controlName);
    return result;
  }

  // Tells whether the item is an element of the span by its address, so an equal copy elsewhere
  // does not count. The empty case is settled first, because an empty span may have no data
  // pointer to compare with.
  static bool holds(std::span<const LessonItem> items, const LessonItem& item) {
    return !items.empty() && &item >= items.data() && &item < items.data() + items.size();
  }

  platform::Storage storage{"", ""};
  // The catalogue is built from the storage above it and the table from the catalogue, so these
  // three must stay in this order: members are constructed as declared and destroyed in reverse.
  Catalogue catalogue{storage};
  LessonItems table{catalogue};
};

// The totals check one another: the nine subjects add up to 384, and the 239 exercises and 8
// quizzes make the 247 test ids, which leaves 137 unscored items. A change to the lessons shifts
// several of these numbers together.
TEST_F(LessonItemsTest, CountsOfItemsStarsTestIdsAndPages) {
  std::map<std::string, int> bySubject;
  int exercises = 0, quizzes = 0, testIds = 0;
  std::set<std::pair<std::string, int>> pages;
  for (const auto& item : table.items()) {
    ++bySubject[item.lesson->subject->folder];
    exercises += item.kind == ItemKind::Exercise;
    quizzes += item.kind == ItemKind::Quiz;
    testIds += !item.testId.empty();
    // Page numbers start again on each screen, so a page is counted by screen and number together.
    pages.insert({item.hostScreen, item.page});
  }
  EXPECT_EQ(table.items().size(), 384u);
  const std::map<std::string, int> expected = {
      {"olum", 52},  {"ejtemai", 24}, {"farsi", 30},   {"Riazi", 149},  {"dikte", 42},
      {"qoran", 46}, {"sher", 14},    {"talebox", 10}, {"Asemani", 17},
  };
  EXPECT_EQ(bySubject, expected);
  EXPECT_EQ(testIds, 247);
  EXPECT_EQ(exercises, 239);
  EXPECT_EQ(quizzes, 8);
  EXPECT_EQ(table.starDisplays().size(), 239u);
  // There are 130 lesson screens, and the seven of Riazi have 15 pages between them, 8 more than
  // one each, which makes 138. The page on the PLANET5 subject screen is not among them, since its
  // three items are listed apart from items().
  EXPECT_EQ(pages.size(), 138u);
  EXPECT_EQ(table.subjectScreenItems().size(), 3u);
}

// The pages of the item table are the pages the paging table moves between, on every lesson
// screen.
TEST_F(LessonItemsTest, EveryLessonScreenHasItemsOnEachOfItsPages) {
  int screens = 0;
  for (const auto& subject : catalogue.subjects()) {
    for (const auto& lesson : subject.lessons) {
      if (!lesson.screenLabel) {
        // A lesson without a screen of its own must not turn up under the label its number would
        // give; its item belongs to the subject screen instead.
        EXPECT_THAT(table.itemsOnPage("p5_" + std::to_string(lesson.number), 1), IsEmpty());
        continue;
      }
      ++screens;
      // The count comes from the paging table and the items from the item table, so an added page
      // has to be entered in both. The page after the last must be empty too, otherwise its items
      // could never be reached: p6_1 needs items on pages 1 to 3 and none on 4.
      const int pages = pageCount(subject.planet, lesson.number);
      for (int page = 1; page <= pages; ++page)
        EXPECT_FALSE(table.itemsOnPage(*lesson.screenLabel, page).empty())
            << *lesson.screenLabel << " page " << page;
      EXPECT_THAT(table.itemsOnPage(*lesson.screenLabel, pages + 1), IsEmpty())
          << *lesson.screenLabel;
    }
  }
  // Without this count the test would also pass if the loops met no lesson screens.
  EXPECT_EQ(screens, 130);
}

TEST_F(LessonItemsTest, EveryItemFollowsTheRulesOfItsKind) {
  // Pointers rather than copies, because the lookups below are compared with these rows by
  // address.
  std::vector<const LessonItem*> all;
  for (const auto& item : table.items()) all.push_back(&item);
  for (const auto& item : table.subjectScreenItems()) all.push_back(&item);

  std::set<std::string> starNames;
  for (const LessonItem* item : all) {
    const std::string& name = item->controlName;
    SCOPED_TRACE(name);
    ASSERT_NE(item->lesson, nullptr);
    const SubjectRecord& subject = *item->lesson->subject;
    EXPECT_EQ(item->handler, name + "_Clicked");
    // An item whose lesson has no screen is shown on the subject's screen, as sh_olum1 is on
    // PLANET5.
    EXPECT_EQ(item->hostScreen, item->lesson->screenLabel.value_or(subject.screenLabel));
    EXPECT_TRUE(item->modulePath.starts_with("orvin/grd06/" + subject.folder + "/"));
    EXPECT_TRUE(item->modulePath.ends_with("/" + name));

    // Other names are built from the subject's prefix, the lesson number, an underscore and the
    // letters of the kind: o_f3_i2 is "o_f", 3, "_" and then the exercise's letters and number.
    // The namaz_ and sh_olum buttons have names of their own and are left out.
    if (!name.starts_with("namaz_") && !name.starts_with("sh_olum")) {
      EXPECT_TRUE(name.starts_with(subject.buttonPrefix + std::to_string(item->lesson->number) +
                                   "_" + std::string(kindLetters(item->kind))));
    }

    // Being scored decides two fields at once: an exercise or quiz uses its control name as test
    // id and has no seek bar, while an unscored item has an empty id and may have a seek bar or
    // not.
    if (item->kind == ItemKind::Unscored) {
      EXPECT_EQ(item->testId, "");
    } else {
      EXPECT_EQ(item->testId, name);
      EXPECT_FALSE(item->seekBar);
      EXPECT_EQ(table.itemByTestId(item->testId), item);
    }
    if (item->kind == ItemKind::Exercise) {
      std::string star = name;
      // Only the last "_i" is replaced, so the rest of the name is kept: r_f1_i17 has the star
      // r_f1_s17.
      star.replace(star.rfind("_i"), 2, "_s");
      EXPECT_EQ(item->starDisplay, star);
      // The insertion reports false for a name already present, so two exercises sharing a star
      // fail here.
      EXPECT_TRUE(starNames.insert(star).second);
    } else {
      EXPECT_EQ(item->starDisplay, std::nullopt);
    }

    // The same row must come back from each way in: by control name, by page and by lesson. As the
    // address is compared, two rows with one name would fail even if their fields agreed.
    EXPECT_EQ(table.itemByControl(name), item);
    EXPECT_TRUE(holds(table.itemsOnPage(item->hostScreen, item->page), *item));
    EXPECT_TRUE(holds(table.itemsOfLesson(item->lesson->lessonId), *item));
  }
  // A star is only a display belonging to an exercise, so its name must not be found as a control:
  // o_f3_i2 is an item, o_f3_s2 is not.
  for (const auto& star : starNames) EXPECT_EQ(table.itemByControl(star), nullptr) << star;
  for (const LessonItem* item : table.starDisplays()) EXPECT_EQ(item->kind, ItemKind::Exercise);
}

TEST_F(LessonItemsTest, ControlNamesAreUniqueOnEachPage) {
  std::map<std::pair<std::string, int>, std::set<std::string>> pages;
  for (const auto& item : table.items()) {
    // The set for a page is created empty when its first item is met, and each later name must be
    // new to it.
    auto& page = pages[{item.hostScreen, item.page}];
    EXPECT_TRUE(page.insert(item.controlName).second) << item.controlName;
  }
}

// A module lesson's one item is the module the catalogue downloads and marks it ready by.
TEST_F(LessonItemsTest, ModuleLessonsShowTheCataloguesModule) {
  for (const auto* lesson : catalogue.items()) {
    // Folder lessons can hold many items, as lesson 641 does with 34, so the rule of a single item
    // applies to the other kinds only.
    if (lesson->kind == LessonKind::Folder) continue;
    auto items = table.itemsOfLesson(lesson->lessonId);
    // This has to stop the test on a wrong count, because indexing an empty span below is
    // undefined.
    ASSERT_EQ(items.size(), 1u) << lesson->lessonId;
    EXPECT_EQ(items[0].controlName, lesson->moduleName);
    EXPECT_EQ(items[0].modulePath, lesson->modulePath);
  }
}

// One expected row, written out by hand. The test id is not listed, since it follows from the kind
// and the control name, and the handler's name is checked in the sweep over the rows.
struct Spot {
  std::string control;
  std::string host;
  int page;
  ItemKind kind;
  std::string modulePath;
  bool seekBar;
  // Holds a name for exercises only; quizzes and unscored items have none.
  std::optional<std::string> star;
};

void PrintTo(const Spot& spot, std::ostream* out) {
  *out << spot.control;
}

// Takes the table from the fixture and one expected row from the parameter, so each row is a case
// of its own and a wrong one does not hide the others.
class LessonItemSpotTest : public LessonItemsTest, public ::testing::WithParamInterface<Spot> {};

TEST_P(LessonItemSpotTest, ComesOutFieldForField) {
  const Spot& s = GetParam();
  const LessonItem* item = table.itemByControl(s.control);
  // Stops here when the control is unknown, as the checks below read through the pointer.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->hostScreen, s.host);
  EXPECT_EQ(item->page, s.page);
  EXPECT_EQ(item->kind, s.kind);
  EXPECT_EQ(item->modulePath, s.modulePath);
  EXPECT_EQ(item->testId, s.kind == ItemKind::Unscored ? "" : s.control);
  EXPECT_EQ(item->seekBar, s.seekBar);
  EXPECT_EQ(item->starDisplay, s.star);
}

constexpr auto A = ItemKind::Unscored;
constexpr auto I = ItemKind::Exercise;
constexpr auto AZ = ItemKind::Quiz;
constexpr bool kSeek = true;
constexpr bool kNoSeek = false;

// The rows favour the places where a rule changes: first and last lessons, lessons with fewer or
// more items than their neighbours, later pages, and exceptions in folder or seek bar. The control
// name also names the case, so a control can be listed only once and must consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, LessonItemSpotTest,
    ::testing::Values(
        // olum, with its lessons that differ from a1; i1, i2
        Spot{"o_f1_a1", "p5_1", 1, A, "orvin/grd06/olum/f1/o_f1_a1", kSeek, std::nullopt},
        Spot{"o_f1_i1", "p5_1", 1, I, "orvin/grd06/olum/f1/o_f1_i1", kNoSeek, "o_f1_s1"},
        Spot{"o_f1_az1", "p5_1", 1, AZ, "orvin/grd06/olum/f1/o_f1_az1", kNoSeek, std::nullopt},
        Spot{"o_f3_i2", "p5_3", 1, I, "orvin/grd06/olum/f3/o_f3_i2", kNoSeek, "o_f3_s2"},
        Spot{"o_f9_a2", "p5_9", 1, A, "orvin/grd06/olum/f9/o_f9_a2", kSeek, std::nullopt},
        Spot{"o_f10_az1", "p5_10", 1, AZ, "orvin/grd06/olum/f10/o_f10_az1", kNoSeek, std::nullopt},
        Spot{"o_f13_a2", "p5_13", 1, A, "orvin/grd06/olum/f13/o_f13_a2", kSeek, std::nullopt},
        Spot{"o_f14_az1", "p5_14", 1, AZ, "orvin/grd06/olum/f14/o_f14_az1", kNoSeek, std::nullopt},
        // ejtemai
        Spot{"ej_f1_i1", "p7_1", 1, I, "orvin/grd06/ejtemai/f1/ej_f1_i1", kNoSeek, "ej_f1_s1"},
        Spot{"ej_f24_i1", "p7_24", 1, I, "orvin/grd06/ejtemai/f24/ej_f24_i1", kNoSeek, "ej_f24_s1"},
        // farsi, across its gap
        Spot{"ns_f1_a1", "p2_1", 1, A, "orvin/grd06/farsi/f1/ns_f1_a1", kSeek, std::nullopt},
        Spot{"ns_f8_i1", "p2_8", 1, I, "orvin/grd06/farsi/f8/ns_f8_i1", kNoSeek, "ns_f8_s1"},
        Spot{"ns_f17_i1", "p2_17", 1, I, "orvin/grd06/farsi/f17/ns_f17_i1", kNoSeek, "ns_f17_s1"},
        // Riazi, on its pages
        Spot{"r_f1_a1", "p6_1", 1, A, "orvin/grd06/Riazi/f1/r_f1_a1", kSeek, std::nullopt},
        Spot{"r_f1_i17", "p6_1", 2, I, "orvin/grd06/Riazi/f1/r_f1_i17", kNoSeek, "r_f1_s17"},
        Spot{"r_f1_i30", "p6_1", 3, I, "orvin/grd06/Riazi/f1/r_f1_i30", kNoSeek, "r_f1_s30"},
        Spot{"r_f7_i13", "p6_7", 2, I, "orvin/grd06/Riazi/f7/r_f7_i13", kNoSeek, "r_f7_s13"},
        // dikte: no seek bar; lessons 6, 9 and 17 end at i1
        Spot{"d_f1_a1", "p4_1", 1, A, "orvin/grd06/dikte/f1/d_f1_a1", kNoSeek, std::nullopt},
        Spot{"d_f8_i2", "p4_8", 1, I, "orvin/grd06/dikte/f8/d_f8_i2", kNoSeek, "d_f8_s2"},
        Spot{"d_f6_i1", "p4_6", 1, I, "orvin/grd06/dikte/f6/d_f6_i1", kNoSeek, "d_f6_s1"},
        Spot{"d_f9_i1", "p4_9", 1, I, "orvin/grd06/dikte/f9/d_f9_i1", kNoSeek, "d_f9_s1"},
        Spot{"d_f17_i1", "p4_17", 1, I, "orvin/grd06/dikte/f17/d_f17_i1", kNoSeek, "d_f17_s1"},
        // qoran: the seek bar on a3, on lesson 1's a2 and on the namaz items
        Spot{"q_f1_a1", "p1_1", 1, A, "orvin/grd06/qoran/f1/q_f1_a1", kNoSeek, std::nullopt},
        Spot{"q_f1_a2", "p1_1", 1, A, "orvin/grd06/qoran/f1/q_f1_a2", kSeek, std::nullopt},
        Spot{"namaz_s_a1", "p1_1", 1, A, "orvin/grd06/qoran/f1/namaz_s_a1", kSeek, std::nullopt},
        Spot{"namaz_s_a2", "p1_1", 1, A, "orvin/grd06/qoran/f1/namaz_s_a2", kSeek, std::nullopt},
        Spot{"namaz_z_a1", "p1_1", 1, A, "orvin/grd06/qoran/f1/namaz_z_a1", kSeek, std::nullopt},
        Spot{"namaz_a_a1", "p1_1", 1, A, "orvin/grd06/qoran/f1/namaz_a_a1", kSeek, std::nullopt},
        Spot{"namaz_a_a2", "p1_1", 1, A, "orvin/grd06/qoran/f1/namaz_a_a2", kSeek, std::nullopt},
        Spot{"q_f2_a1", "p1_2", 1, A, "orvin/grd06/qoran/f2/q_f2_a1", kNoSeek, std::nullopt},
        Spot{"q_f2_a2", "p1_2", 1, A, "orvin/grd06/qoran/f2/q_f2_a2", kNoSeek, std::nullopt},
        Spot{"q_f2_a3", "p1_2", 1, A, "orvin/grd06/qoran/f2/q_f2_a3", kSeek, std::nullopt},
        Spot{"q_f14_a3", "p1_14", 1, A, "orvin/grd06/qoran/f14/q_f14_a3", kSeek, std::nullopt},
        // sher and talebox: one module in the subject folder
        Spot{"sh_f1_a1", "p3_1", 1, A, "orvin/grd06/sher/sh_f1_a1", kSeek, std::nullopt},
        Spot{"sh_f14_a1", "p3_14", 1, A, "orvin/grd06/sher/sh_f14_a1", kSeek, std::nullopt},
        Spot{"tb_f1_a1", "p8_1", 1, A, "orvin/grd06/talebox/tb_f1_a1", kNoSeek, std::nullopt},
        Spot{"tb_f10_a1", "p8_10", 1, A, "orvin/grd06/talebox/tb_f10_a1", kNoSeek, std::nullopt},
        // Asemani
        Spot{"as_f1_i1", "p9_1", 1, I, "orvin/grd06/Asemani/f1/as_f1_i1", kNoSeek, "as_f1_s1"},
        Spot{"as_f17_i1", "p9_17", 1, I, "orvin/grd06/Asemani/f17/as_f17_i1", kNoSeek, "as_f17_s1"},
        // the module buttons of the olum subject screen
        Spot{"sh_olum1", "PLANET5", 1, A, "orvin/grd06/olum/sher/sh_olum1", kNoSeek, std::nullopt},
        Spot{"sh_olum2", "PLANET5", 1, A, "orvin/grd06/olum/sher/sh_olum2", kNoSeek, std::nullopt},
        Spot{"sh_olum3", "PLANET5", 1, A, "orvin/grd06/olum/sher/sh_olum3", kNoSeek, std::nullopt}),
    [](const auto& info) { return info.param.control; });

// One page as its first and last item and its size. Together they catch an item that moved over a
// page boundary as well as one lost from the middle.
struct PageSpan {
  std::string label;
  int page;
  std::string first, last;
  std::size_t size;
};

// Each page starts with the exercise after the one that ended the page before: p6_1 breaks after
// i10 and i20. Its first page has 14 items because the unscored ones come before the ten
// exercises. The sizes add up to the 149 items of Riazi.
TEST_F(LessonItemsTest, RiaziPagesSplitTheirExercises) {
  const PageSpan pages[] = {
      {"p6_1", 1, "r_f1_a1", "r_f1_i10", 14},  {"p6_1", 2, "r_f1_i11", "r_f1_i20", 10},
      {"p6_1", 3, "r_f1_i21", "r_f1_i30", 10}, {"p6_2", 1, "r_f2_a1", "r_f2_i8", 12},
      {"p6_2", 2, "r_f2_i9", "r_f2_i13", 5},   {"p6_3", 1, "r_f3_a1", "r_f3_i10", 13},
      {"p6_3", 2, "r_f3_i11", "r_f3_i20", 10}, {"p6_4", 1, "r_f4_a1", "r_f4_i7", 10},
      {"p6_4", 2, "r_f4_i8", "r_f4_i15", 8},   {"p6_5", 1, "r_f5_a1", "r_f5_i9", 11},
      {"p6_5", 2, "r_f5_i10", "r_f5_i21", 12}, {"p6_6", 1, "r_f6_a1", "r_f6_i8", 11},
      {"p6_6", 2, "r_f6_i9", "r_f6_i17", 9},   {"p6_7", 1, "r_f7_a1", "r_f7_i6", 7},
      {"p6_7", 2, "r_f7_i7", "r_f7_i13", 7},
  };
  for (const auto& p : pages) {
    auto items = table.itemsOnPage(p.label, p.page);
    // The size is settled first, since front() and back() are undefined on an empty span.
    ASSERT_EQ(items.size(), p.size) << p.label << " page " << p.page;
    EXPECT_EQ(items.front().controlName, p.first);
    EXPECT_EQ(items.back().controlName, p.last);
  }
}

// The order is part of what the table promises: in p5_10 the unscored items come first, then the
// exercises, then the quiz, and in p1_1 the namaz items follow the lesson's own. The matcher
// compares element by element, so the right names in another order fail.
TEST_F(LessonItemsTest, PagesListTheirItemsInScreenOrder) {
  EXPECT_THAT(names(table.itemsOnPage("p5_10", 1)),
              ElementsAreArray({"o_f10_a1", "o_f10_a2", "o_f10_i1", "o_f10_i2", "o_f10_az1"}));
  EXPECT_THAT(names(table.itemsOnPage("p1_1", 1)),
              ElementsAreArray({"q_f1_a1", "q_f1_a2", "namaz_s_a1", "namaz_s_a2", "namaz_z_a1",
                                "namaz_a_a1", "namaz_a_a2"}));
  EXPECT_THAT(names(table.itemsOnPage("p6_1", 2)),
              ElementsAreArray({"r_f1_i11", "r_f1_i12", "r_f1_i13", "r_f1_i14", "r_f1_i15",
                                "r_f1_i16", "r_f1_i17", "r_f1_i18", "r_f1_i19", "r_f1_i20"}));
  EXPECT_THAT(names(table.itemsOnPage("PLANET5", 1)),
              ElementsAreArray({"sh_olum1", "sh_olum2", "sh_olum3"}));
  // Looking up by lesson runs across its pages: the 34 items are the 14, 10 and 10 of the three
  // pages of p6_1, from the first item of page 1 to the last of page 3.
  EXPECT_EQ(table.itemsOfLesson(641).size(), 34u);
  EXPECT_EQ(table.itemsOfLesson(641).front().controlName, "r_f1_a1");
  EXPECT_EQ(table.itemsOfLesson(641).back().controlName, "r_f1_i30");
  // The lookup by lesson also reaches an item shown on a subject screen, for a lesson that has no
  // screen of its own.
  EXPECT_THAT(names(table.itemsOfLesson(6116)), ElementsAreArray({"sh_olum2"}));
}

// The names are near misses: a star, numbers just past the end of a lesson, lessons that have no
// items, capitals in place of small letters and a trailing space. Matching is therefore exact, and
// a miss gives a null pointer.
TEST_F(LessonItemsTest, NamesOfNoItemFindNothing) {
  for (auto name : {"", "o_f3_s2", "o_f1_i2", "o_f2_az1", "o_f15_a1", "r_f1_i31", "r_f1_a5",
                    "q_f1_a3", "d_f6_i2", "d_f9_i2", "d_f17_i2", "ns_f7_a1", "namaz_s_a3",
                    "sh_olum4", "O_F3_I2", "o_f3_i2 "})
    EXPECT_EQ(table.itemByControl(name), nullptr) << name;
  // Unscored rows carry an empty test id, yet looking up the empty id must not return one of them.
  // The names of unscored items fail as well, and so does o_f3_i2v, the form with a "v" added
  // under which a score is read back.
  for (auto testId : {"", "o_f3_a1", "sh_olum1", "namaz_s_a1", "o_f3_i2v", "o_f3_s2"})
    EXPECT_EQ(table.itemByTestId(testId), nullptr) << testId;
  // Pages are numbered from 1, so 0 is out of range, as is one past the end: p6_1 has three pages,
  // p6_2 has two and PLANET5 has one. The other labels belong to no page with items.
  const std::pair<const char*, int> pages[] = {
      {"p6_1", 0},  {"p6_1", 4}, {"p6_2", 3}, {"p5_1", 2},    {"p2_7", 1},    {"p4_13", 1},
      {"p5_15", 1}, {"p5_0", 1}, {"", 1},     {"PLANET6", 1}, {"PLANET5", 2},
  };
  for (const auto& [label, page] : pages)
    EXPECT_THAT(table.itemsOnPage(label, page), IsEmpty()) << label << " page " << page;
  // An id with no items gives an empty span, so a caller can loop over the result without checking
  // the id first.
  for (LessonId id : {637, 6513, 0, 6118, 648, 6115 + 3})
    EXPECT_THAT(table.itemsOfLesson(id), IsEmpty()) << id;
}

}  // namespace
}  // namespace grade6
