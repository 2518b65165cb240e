#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "build_settings.hpp"
#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {
namespace {

using ::testing::ElementsAreArray;

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("g6_content_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(root_ / "private");
    std::filesystem::create_directories(root_ / "install");
    storage_ = std::make_unique<platform::Storage>(root_ / "private", root_ / "install");
    catalogue_ = std::make_unique<Catalogue>(*storage_);
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void makeFile(std::string_view relative) {
    ASSERT_TRUE(storage_->writeFile(relative, platform::Bytes{'x'}).ok());
  }

  std::filesystem::path root_;
  std::unique_ptr<platform::Storage> storage_;
  std::unique_ptr<Catalogue> catalogue_;
};

std::vector<LessonId> range(int digit, int first, int last, std::set<int> without = {}) {
  std::vector<LessonId> ids;
  for (int n = first; n <= last; ++n)
    if (!without.contains(n))
      ids.push_back(std::stoi("6" + std::to_string(digit) + std::to_string(n)));
  return ids;
}

TEST_F(CatalogueTest, HoldsExactlyTheListedItems) {
  const std::vector<std::vector<LessonId>> listed = {
      {611, 612, 613, 614, 615, 616, 617, 618, 619, 6110, 6111, 6112, 6113, 6114, 6115, 6116, 6117},
      {621,  622,  623,  624,  625,  626,  627,  628,  629,  6210, 6211, 6212,
       6213, 6214, 6215, 6216, 6217, 6218, 6219, 6220, 6221, 6222, 6223, 6224},
      {631, 632, 633, 634, 635, 636, 638, 639, 6310, 6311, 6312, 6314, 6315, 6316, 6317},
      {641, 642, 643, 644, 645, 646, 647},
      {651, 652, 653, 654, 655, 656, 658, 659, 6510, 6511, 6512, 6514, 6515, 6516, 6517},
      {661, 662, 663, 664, 665, 666, 667, 668, 669, 6610, 6611, 6612, 6613, 6614},
      {671, 672, 673, 674, 675, 676, 677, 678, 679, 6710, 6711, 6712, 6713, 6714},
      {681, 682, 683, 684, 685, 686, 687, 688, 689, 6810},
      {691, 692, 693, 694, 695, 696, 697, 698, 699, 6910, 6911, 6912, 6913, 6914, 6915, 6916, 6917},
  };
  std::vector<LessonId> all;
  ASSERT_EQ(catalogue_->subjects().size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const auto& subject = catalogue_->subjects()[i];
    std::vector<LessonId> ids;
    for (const auto& lesson : subject.lessons) {
      ids.push_back(lesson.lessonId);
      EXPECT_EQ(lesson.subject, &subject);
      EXPECT_EQ(catalogue_->lessonById(lesson.lessonId), &lesson);
    }
    EXPECT_THAT(ids, ElementsAreArray(listed[i])) << subject.folder;
    all.insert(all.end(), listed[i].begin(), listed[i].end());
  }
  std::vector<LessonId> items;
  for (const auto* lesson : catalogue_->items()) items.push_back(lesson->lessonId);
  EXPECT_EQ(items.size(), 133u);
  EXPECT_THAT(items, ElementsAreArray(all));
}

TEST_F(CatalogueTest, IdsOfNoItemFindNothing) {
  for (LessonId id : {637, 6313, 657, 6513, 610, 6118, 6225, 648, 6715, 6811, 6918, 6011, 601, 6101,
                      0, 6, 61, -611})
    EXPECT_EQ(catalogue_->lessonById(id), nullptr) << id;
}

TEST_F(CatalogueTest, TwoDigitLessonNumbersFollowTheSubjectDigit) {
  const auto* tenth = catalogue_->lessonById(6110);
  ASSERT_NE(tenth, nullptr);
  EXPECT_EQ(tenth->subject->folder, "olum");
  EXPECT_EQ(tenth->number, 10);
  EXPECT_EQ(catalogue_->lessonById(611)->number, 1);
  EXPECT_EQ(catalogue_->lessonById(638)->number, 8);
  EXPECT_EQ(catalogue_->lessonById(6314)->number, 14);
  EXPECT_EQ(catalogue_->lessonById(6917)->subject->folder, "Asemani");
}

struct SubjectRow {
  int digit;
  std::string folder;
  int planet;
  std::string family, buttonPrefix, downloadPrefix;
  SubjectKind kind;
  std::string idListName;
};

TEST_F(CatalogueTest, TheNineSubjects) {
  const auto F = SubjectKind::FolderLessons;
  const auto M = SubjectKind::ModuleLessons;
  const std::vector<SubjectRow> rows = {
      {1, "olum", 5, "o", "o_f", "o_f", F, "o_id"},
      {2, "ejtemai", 7, "mo", "ej_f", "mo_f", F, "mo_id"},
      {3, "farsi", 2, "fa", "ns_f", "f_f", F, "fa_id"},
      {4, "Riazi", 6, "ri", "r_f", "ri_f", F, "ri_id"},
      {5, "dikte", 4, "di", "d_f", "d_f", F, "di_id"},
      {6, "qoran", 1, "qu", "q_f", "q_f", F, "qu_id"},
      {7, "sher", 3, "sh", "sh_f", "s_f", M, "sh_id"},
      {8, "talebox", 8, "gh", "tb_f", "g_f", M, "gh_id"},
      {9, "Asemani", 9, "he", "as_f", "h_f", F, "he_id"},
  };
  for (const auto& row : rows) {
    const auto* subject = catalogue_->subjectByDigit(row.digit);
    ASSERT_NE(subject, nullptr) << row.digit;
    EXPECT_EQ(subject->folder, row.folder);
    EXPECT_EQ(subject->planet, row.planet);
    EXPECT_EQ(subject->screenLabel, "PLANET" + std::to_string(row.planet));
    EXPECT_EQ(subject->family, row.family);
    EXPECT_EQ(subject->buttonPrefix, row.buttonPrefix);
    EXPECT_EQ(subject->downloadPrefix, row.downloadPrefix);
    EXPECT_EQ(subject->kind, row.kind);
    EXPECT_EQ(subject->idListName, row.idListName);
    EXPECT_EQ(catalogue_->subjectByLabel(subject->screenLabel), subject);
  }
  for (int digit : {0, 10, -1}) EXPECT_EQ(catalogue_->subjectByDigit(digit), nullptr);
  for (auto label : {"PLANET0", "PLANET10", "planet5", "p5_3", "", "PLANET5 "})
    EXPECT_EQ(catalogue_->subjectByLabel(label), nullptr) << label;
}

TEST_F(CatalogueTest, SubjectIdListsLeaveOutTheExtraModules) {
  EXPECT_EQ(catalogue_->subjectByDigit(1)->idList, range(1, 1, 14));
  EXPECT_EQ(catalogue_->subjectByDigit(3)->idList, range(3, 1, 17, {7, 13}));
  EXPECT_EQ(catalogue_->subjectByDigit(8)->idList, range(8, 1, 10));
  for (LessonId id : {6115, 6116, 6117}) {
    const auto* extra = catalogue_->lessonById(id);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->kind, LessonKind::ExtraModule);
    EXPECT_EQ(extra->subject->digit, 1);
    EXPECT_EQ(extra->screenLabel, std::nullopt);
    EXPECT_EQ(extra->lessonButton, std::nullopt);
    EXPECT_EQ(extra->clickedHandler, std::nullopt);
  }
}

struct Example {
  LessonId id;
  LessonKind kind;
  std::string folder, zipFileName, serverPath, archivePath, unpackFolder, marker;
  std::optional<std::string> moduleName, modulePath, screenLabel, lessonButton, clickedHandler;
  std::string downloadControl, progressBar, downloadHandler;
};

void PrintTo(const Example& example, std::ostream* out) {
  *out << example.id;
}

class CatalogueExampleTest : public CatalogueTest, public ::testing::WithParamInterface<Example> {};

TEST_P(CatalogueExampleTest, ComesOutFieldForField) {
  const auto& e = GetParam();
  const auto* lesson = catalogue_->lessonById(e.id);
  ASSERT_NE(lesson, nullptr);
  EXPECT_EQ(lesson->kind, e.kind);
  EXPECT_EQ(lesson->folder, e.folder);
  EXPECT_EQ(lesson->zipFileName, e.zipFileName);
  EXPECT_EQ(lesson->url, std::string("https://") + settings::kContentHost + e.serverPath);
  EXPECT_EQ(lesson->archivePath, e.archivePath);
  EXPECT_EQ(lesson->unpackFolder, e.unpackFolder);
  EXPECT_EQ(lesson->marker, e.marker);
  EXPECT_EQ(lesson->moduleName, e.moduleName);
  EXPECT_EQ(lesson->modulePath, e.modulePath);
  EXPECT_EQ(lesson->screenLabel, e.screenLabel);
  EXPECT_EQ(lesson->lessonButton, e.lessonButton);
  EXPECT_EQ(lesson->clickedHandler, e.clickedHandler);
  EXPECT_EQ(lesson->downloadControl, e.downloadControl);
  EXPECT_EQ(lesson->progressBar, e.progressBar);
  EXPECT_EQ(lesson->downloadHandler, e.downloadHandler);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CatalogueExampleTest,
    ::testing::Values(
        Example{613, LessonKind::Folder, "olum", "f3.zip", "/quillora/grd06/olum/f3.zip",
                "orvin/grd06/olum/f3.zip", "orvin/grd06/olum/", "orvin/grd06/olum/f3", std::nullopt,
                std::nullopt, "p5_3", "o_f3", "o_f3_Clicked", "dl_613", "prog_613",
                "o_f3_download"},
        Example{675, LessonKind::Module, "sher", "sh_f5_a1.movie.zip",
                "/quillora/grd06/sher/sh_f5_a1.movie.zip", "orvin/grd06/sher/sh_f5_a1.movie.zip",
                "orvin/grd06/sher/", "orvin/grd06/sher/sh_f5_a1.movie", "sh_f5_a1",
                "orvin/grd06/sher/sh_f5_a1", "p3_5", "sh_f5", "sh_f5_Clicked", "dl_675", "prog_675",
                "s_f5_download"},
        Example{6115, LessonKind::ExtraModule, "olum/sher", "sh_olum1.movie.zip",
                "/quillora/grd06/olum/sher/sh_olum1.movie.zip",
                "orvin/grd06/olum/sher/sh_olum1.movie.zip", "orvin/grd06/olum/sher/",
                "orvin/grd06/olum/sher/sh_olum1.movie", "sh_olum1",
                "orvin/grd06/olum/sher/sh_olum1", std::nullopt, std::nullopt, std::nullopt,
                "dl_6115", "prog_6115", "o_f15_download"},
        Example{687, LessonKind::Module, "talebox", "tb_f7_a1.movie.zip",
                "/quillora/grd06/talebox/tb_f7_a1.movie.zip",
                "orvin/grd06/talebox/tb_f7_a1.movie.zip", "orvin/grd06/talebox/",
                "orvin/grd06/talebox/tb_f7_a1.movie", "tb_f7_a1", "orvin/grd06/talebox/tb_f7_a1",
                "p8_7", "tb_f7", "tb_f7_Clicked", "dl_687", "prog_687", "g_f7_download"},
        Example{6317, LessonKind::Folder, "farsi", "f17.zip", "/quillora/grd06/farsi/f17.zip",
                "orvin/grd06/farsi/f17.zip", "orvin/grd06/farsi/", "orvin/grd06/farsi/f17",
                std::nullopt, std::nullopt, "p2_17", "ns_f17", "ns_f17_Clicked", "dl_6317",
                "prog_6317", "f_f17_download"}),
    [](const auto& info) { return std::to_string(info.param.id); });

// Two items sharing a name would wire one control or handler for both.
TEST_F(CatalogueTest, EveryItemHasNamesOfItsOwn) {
  std::set<std::string> names, paths;
  for (const auto* lesson : catalogue_->items()) {
    for (const auto& name : {lesson->downloadControl, lesson->progressBar, lesson->downloadHandler})
      EXPECT_TRUE(names.insert(name).second) << name;
    for (const auto& name : {lesson->lessonButton, lesson->clickedHandler, lesson->screenLabel})
      if (name) {
        EXPECT_TRUE(names.insert(*name).second) << *name;
      }
    for (const auto& path : {lesson->url, lesson->archivePath, lesson->marker})
      EXPECT_TRUE(paths.insert(path).second) << path;
  }
}

TEST_F(CatalogueTest, ALessonIsReadyExactlyWhileItsMarkerExists) {
  const auto& folderLesson = *catalogue_->lessonById(643);
  const auto& moduleLesson = *catalogue_->lessonById(672);
  const auto& extraModule = *catalogue_->lessonById(6117);
  EXPECT_FALSE(catalogue_->isLessonReady(folderLesson));
  EXPECT_FALSE(catalogue_->isLessonReady(moduleLesson));
  EXPECT_FALSE(catalogue_->isLessonReady(extraModule));

  // An empty lesson folder is enough; a module needs its file with the extension.
  ASSERT_TRUE(storage_->makeFolder("orvin/grd06/Riazi/f3").ok());
  makeFile("orvin/grd06/sher/sh_f2_a1");
  makeFile("orvin/grd06/olum/sher/sh_olum3.movie");
  EXPECT_TRUE(catalogue_->isLessonReady(folderLesson));
  EXPECT_FALSE(catalogue_->isLessonReady(moduleLesson));
  EXPECT_TRUE(catalogue_->isLessonReady(extraModule));
  EXPECT_FALSE(catalogue_->isLessonReady(*catalogue_->lessonById(6116)));

  makeFile("orvin/grd06/sher/sh_f2_a1.movie");
  EXPECT_TRUE(catalogue_->isLessonReady(moduleLesson));
  ASSERT_TRUE(storage_->removeFile("orvin/grd06/sher/sh_f2_a1.movie").ok());
  EXPECT_FALSE(catalogue_->isLessonReady(moduleLesson));
}

class PacksReadyTest : public CatalogueTest, public ::testing::WithParamInterface<int> {};

TEST_P(PacksReadyTest, OnlyBothFoldersWithoutEitherArchive) {
  const int present = GetParam();
  if (present & 1) {
    ASSERT_TRUE(storage_->makeFolder("orvin/grd06/tashvigh").ok());
  }
  if (present & 2) {
    ASSERT_TRUE(storage_->makeFolder("orvin/grd06/tizer").ok());
  }
  if (present & 4) makeFile("orvin/grd06/tashvigh.zip");
  if (present & 8) makeFile("orvin/grd06/tizer.zip");

  EXPECT_EQ(catalogue_->packsReady(), present == 3);
}

// Each combination named after what it puts in place: 5 as "tashvigh_and_tashvigh_zip".
std::string presentName(const ::testing::TestParamInfo<int>& info) {
  const char* parts[] = {"tashvigh", "tizer", "tashvigh_zip", "tizer_zip"};
  std::string name;
  for (int bit = 0; bit < 4; ++bit)
    if (info.param & (1 << bit)) name += (name.empty() ? "" : "_and_") + std::string(parts[bit]);
  return name.empty() ? "nothing" : name;
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, PacksReadyTest, ::testing::Range(0, 16), presentName);

TEST_F(CatalogueTest, PacksReadyIsAskedAfreshEachTime) {
  ASSERT_TRUE(storage_->makeFolder("orvin/grd06/tashvigh").ok());
  ASSERT_TRUE(storage_->makeFolder("orvin/grd06/tizer").ok());
  EXPECT_TRUE(catalogue_->packsReady());
  makeFile("orvin/grd06/tizer.zip");
  EXPECT_FALSE(catalogue_->packsReady());
  ASSERT_TRUE(storage_->removeFile("orvin/grd06/tizer.zip").ok());
  EXPECT_TRUE(catalogue_->packsReady());
}

}  // namespace
}  // namespace grade6
