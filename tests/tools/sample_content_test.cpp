#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"
#include "platform/zip/zip_archive.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/make-content/sample_content.hpp"

namespace grade6::tools {
namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// One unpacked archive entry, its bytes held in a string so that they can be parsed or compared
// directly. Lists of these keep the archive's order, which matters where the tests expect the
// folder itself at index 0.
struct Entry {
  std::string name;
  std::string content;
};

// The tree is written once for the whole suite; the tests only read it.
class SampleContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder is stored before the write, so a failed write still leaves TearDownTestSuite
    // something to delete.
    folder_ = new g6test::TempDir("g6-sample-content");
    auto written = SampleContent(catalogue()).write(folder_->path());
    ASSERT_TRUE(written) << written.error();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  static const Catalogue& catalogue() {
    // Declared before the catalogue that is built from it, so it is constructed first and
    // destroyed last.
    static const platform::Storage storage("", "");
    static const Catalogue instance(storage);
    return instance;
  }

  // Leading slashes have to go: joining a path with an absolute one on its right drops the left
  // side, so "/quillora/x.zip" would point at the root of the disk instead of into the tree.
  static fs::path file(std::string_view serverPath) {
    while (serverPath.starts_with('/')) serverPath.remove_prefix(1);
    return folder_->path() / serverPath;
  }

  // An archive that does not open is recorded as a failure and gives an empty list, so callers
  // check for emptiness before they index it. An entry that does not inflate keeps its place with
  // empty content, and the names and the count stay right.
  static std::vector<Entry> entriesOf(std::string_view serverPath) {
    auto archive = platform::ZipArchive::open(file(serverPath));
    EXPECT_TRUE(archive) << serverPath << ": " << (archive ? "" : archive.error());
    std::vector<Entry> entries;
    if (!archive) return entries;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
      auto bytes = archive->inflate(i, platform::ZipArchive::kAnySize);
      EXPECT_TRUE(bytes) << serverPath;
      entries.push_back({archive->entries()[i].name,
                         bytes ? std::string(bytes->begin(), bytes->end()) : std::string()});
    }
    return entries;
  }

  static std::vector<std::string> namesOf(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }

  // The first entry of that name wins. A missing one is recorded as a failure here, and the test
  // carries on with an empty string.
  static std::string contentOf(const std::vector<Entry>& entries, const std::string& name) {
    for (const auto& e : entries)
      if (e.name == name) return e.content;
    ADD_FAILURE() << "no entry " << name;
    return "";
  }

  // A module of 800 x 600, or of 800 x `height` (an encouragement's band).
  static void expectMovieDocument(const std::string& text, const std::string& where,
                                  int height = 600) {
    auto document = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << where;
    EXPECT_EQ(document.value("movie", 0), 1) << where;
    EXPECT_EQ(document.value("width", 0), 800) << where;
    EXPECT_EQ(document.value("height", 0), height) << where;
    EXPECT_GT(document.value("frames", 0), 0) << where;
    EXPECT_TRUE(document["script"].is_string()) << where;
  }

  // A pointer rather than an object, so that the folder is made and removed with the suite and not
  // during static initialisation.
  static g6test::TempDir* folder_;
};

g6test::TempDir* SampleContentTest::folder_ = nullptr;

// Unpacked in the item's folder, every archive makes exactly the catalogue's marker: a folder
// lesson's archive holds the lesson folder and module files inside it, any other archive the
// module file alone. Across all lessons, these are the 384 items of the lesson screens.
TEST_F(SampleContentTest, EveryItemHasAnArchiveThatMakesItsMarker) {
  int lessonModules = 0;
  for (const LessonRecord* item : catalogue().items()) {
    SCOPED_TRACE(item->serverPath);
    auto entries = entriesOf(item->serverPath);
    ASSERT_FALSE(entries.empty());
    ASSERT_THAT(item->marker, StartsWith(item->unpackFolder));
    // What is left after the unpack folder is the path the archive itself must create. The check
    // above guarantees that the prefix is really there to cut off.
    const std::string marker = item->marker.substr(item->unpackFolder.size());
    if (item->kind == LessonKind::Folder) {
      EXPECT_EQ(entries[0].name, marker + "/");
      for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_THAT(entries[i].name, StartsWith(marker + "/"));
        EXPECT_EQ(fs::path(entries[i].name).extension(), ".movie") << entries[i].name;
        // The parent must be the lesson folder itself, so a module nested one level deeper fails:
        // "f3/o_f3_a1.movie" has the parent "f3", "f3/x/a.movie" has "f3/x".
        EXPECT_EQ(fs::path(entries[i].name).parent_path(), marker) << entries[i].name;
        expectMovieDocument(entries[i].content, entries[i].name);
      }
      // The folder's own entry is not a module: f3.zip has five entries and adds four.
      lessonModules += static_cast<int>(entries.size()) - 1;
    } else {
      ASSERT_THAT(namesOf(entries), ElementsAre(marker));
      expectMovieDocument(entries[0].content, entries[0].name);
      // Items that are neither a folder nor a module get the same checks but stay out of the
      // count.
      if (item->kind == LessonKind::Module) ++lessonModules;
    }
  }
  EXPECT_EQ(lessonModules, 384);
}

TEST_F(SampleContentTest, ArchivesOfEachKind) {
  // ElementsAre fixes the order and the number of entries as well as their names, so an extra file
  // in an archive fails here too.
  EXPECT_THAT(namesOf(entriesOf("/quillora/grd06/olum/f3.zip")),
              ElementsAre("f3/", "f3/o_f3_a1.movie", "f3/o_f3_i1.movie", "f3/o_f3_i2.movie",
                          "f3/o_f3_az1.movie"));
  EXPECT_THAT(namesOf(entriesOf("/quillora/grd06/sher/sh_f5_a1.movie.zip")),
              ElementsAre("sh_f5_a1.movie"));
  EXPECT_THAT(namesOf(entriesOf("/quillora/grd06/talebox/tb_f7_a1.movie.zip")),
              ElementsAre("tb_f7_a1.movie"));
  EXPECT_THAT(namesOf(entriesOf("/quillora/grd06/olum/sher/sh_olum3.movie.zip")),
              ElementsAre("sh_olum3.movie"));
  // The missing lessons of farsi have no archive.
  EXPECT_FALSE(fs::exists(file("/quillora/grd06/farsi/f7.zip")));
}

// An explanation shows its subject and lesson in Persian, speaks them and scores nothing;
// exercises and quizzes score through the scoring entry with bands of their own (played through
// in ModulePlayTest). Every sound is Ogg Vorbis and every picture PNG, embedded.
TEST_F(SampleContentTest, ModulesShowTheirLessonAndOnlyTasksScore) {
  auto entries = entriesOf("/quillora/grd06/olum/f3.zip");
  // An exercise and the quiz of the same lesson; both must have the tap handler and the same
  // scoring call.
  for (const char* name : {"f3/o_f3_i1.movie", "f3/o_f3_az1.movie"}) {
    auto script = nlohmann::json::parse(contentOf(entries, name))["script"].get<std::string>();
    EXPECT_THAT(script, HasSubstr("function on_tap(name)"));
    EXPECT_THAT(script, HasSubstr("app.evaluate(0, bands[1], bands[1], bands[2], bands[2], "
                                  "bands[3], bands[3], 0)"));
  }
  auto unscored =
      nlohmann::json::parse(contentOf(entries, "f3/o_f3_a1.movie"))["script"].get<std::string>();
  EXPECT_THAT(unscored, HasSubstr("movie.label(\"title\", 400, 48, \"علوم — درس ۳\")"));
  EXPECT_THAT(unscored, Not(HasSubstr("app.evaluate")));
  EXPECT_THAT(unscored, HasSubstr("movie.sound(\"narration\")"));
  auto assets = nlohmann::json::parse(contentOf(entries, "f3/o_f3_a1.movie"))["assets"];
  // "T2dnUw" is the Base64 of "OggS" without padding. Its last character also takes in the top
  // four bits of the next byte, which are zero because the Ogg version byte is 0.
  EXPECT_THAT(assets["narration"].get<std::string>(), StartsWith("data:audio/ogg;base64,T2dnUw"));
  auto story = nlohmann::json::parse(
      entriesOf("/quillora/grd06/talebox/tb_f7_a1.movie.zip").at(0).content)["assets"];
  for (const char* page : {"page1", "page2", "page3"}) {
    // The eight bytes of the PNG signature in Base64; the last character also covers two zero bits
    // of the chunk length that follows.
    EXPECT_THAT(story[page].get<std::string>(), StartsWith("data:image/png;base64,iVBORw0KGgo"));
  }
  for (const char* voice : {"voice1", "voice2", "voice3"}) {
    EXPECT_THAT(story[voice].get<std::string>(), StartsWith("data:audio/ogg;base64,T2dnUw"));
  }
}

TEST_F(SampleContentTest, PacksHoldTheirFolders) {
  auto encouragement = entriesOf("/quillora/grd06/tashvigh.zip");
  ASSERT_FALSE(encouragement.empty());
  EXPECT_EQ(encouragement[0].name, "tashvigh/");
  for (const auto& e : encouragement) EXPECT_THAT(e.name, StartsWith("tashvigh/"));
  // Nineteen short bands of 800 x 200, each a little different, for the player to show beside
  // what the module shows: no layer fills the whole band.
  std::set<std::string> different;
  for (int n = 1; n <= 19; ++n) {
    const std::string name = "t" + std::to_string(n);
    const std::string text = contentOf(encouragement, "tashvigh/" + name + ".movie");
    expectMovieDocument(text, name, 200);
    different.insert(text);
    auto document = nlohmann::json::parse(text);
    EXPECT_GE(document["frames"], 45) << name;
    EXPECT_LE(document["frames"], 60) << name;
    for (const auto& layer : document["animation"]["layers"])
      for (const auto& shape : layer["shapes"])
        if (shape["ty"] == "rc") {
          EXPECT_LT(shape["s"]["k"][0].get<double>(), 800) << name;
          EXPECT_LT(shape["s"]["k"][1].get<double>(), 200) << name;
        }
  }
  EXPECT_EQ(different.size(), 19u);
  EXPECT_EQ(encouragement.size(), 20u);

  auto teaser = entriesOf("/quillora/grd06/tizer.zip");
  ASSERT_GE(teaser.size(), 2u);
  EXPECT_EQ(teaser[0].name, "tizer/");
  for (const auto& e : teaser) EXPECT_THAT(e.name, StartsWith("tizer/"));
  auto teaserScript = nlohmann::json::parse(contentOf(teaser, "tizer/teaser.movie"))["script"];
  EXPECT_THAT(teaserScript.get<std::string>(), HasSubstr("\"پایه ششم\""));
}

TEST_F(SampleContentTest, PortalHasTheBannerAndItsPages) {
  auto banner = platform::readWholeFile(file("/panel/storage/pictures/banners/default.jpg"));
  ASSERT_TRUE(banner);
  // Also keeps the fixed offsets below inside the data.
  ASSERT_GT(banner->size(), 1000u);
  // Start of image, a JFIF segment, end of image.
  EXPECT_THAT(std::vector<std::uint8_t>(banner->begin(), banner->begin() + 3),
              ElementsAre(0xff, 0xd8, 0xff));
  // The name of the segment starts at offset 6, after the two-byte start marker, the two-byte
  // segment marker and the two-byte length.
  EXPECT_EQ(std::string(banner->begin() + 6, banner->begin() + 10), "JFIF");
  EXPECT_THAT(std::vector<std::uint8_t>(banner->end() - 2, banner->end()), ElementsAre(0xff, 0xd9));

  // The pages are the pupil's: Persian, right to left, with no English word in their text.
  for (const char* page : {"/panel/friend", "/panel/help", "/panel/sokhan", "/panel/about"}) {
    auto html = platform::readWholeFile(file(page));
    ASSERT_TRUE(html) << page;
    const std::string text(html->begin(), html->end());
    EXPECT_THAT(text, StartsWith("<!DOCTYPE html>\n<html lang=\"fa\" dir=\"rtl\">")) << page;
    const auto body = text.find("<body>");
    ASSERT_NE(body, std::string::npos) << page;
    std::string words;
    // Drops everything between angle brackets, so tag names and attributes do not count as English
    // words: "<p>ab</p>" leaves "ab".
    bool inTag = false;
    for (char c : text.substr(body)) {
      if (c == '<' || c == '>')
        inTag = c == '<';
      else if (!inTag)
        words += c;
    }
    EXPECT_THAT(words, Not(ContainsRegex("[A-Za-z]"))) << page;
    // Persian letters (U+0600 to U+06FF) start with 0xD8 to 0xDB in UTF-8.
    EXPECT_GT(std::count_if(words.begin(), words.end(),
                            [](char c) { return (static_cast<unsigned char>(c) & 0xfc) == 0xd8; }),
              20)
        << page;
  }
  // The help names the controls the app has, by the words on them.
  auto help = platform::readWholeFile(file("/panel/help"));
  ASSERT_TRUE(help);
  for (const char* control : {"«دریافت»", "«کارنامه»", "«بازگشت»", "«خروج»"})
    EXPECT_THAT(std::string(help->begin(), help->end()), HasSubstr(control));
}

// The content is the same at every build: a second tree holds the same archives with the same
// entries, byte for byte.
TEST_F(SampleContentTest, WritingTwiceWritesTheSameContent) {
  g6test::TempDir other("g6-sample-twice");
  ASSERT_TRUE(SampleContent(catalogue()).write(other.path()));
  int archives = 0;
  for (const auto& file : fs::recursive_directory_iterator(folder_->path())) {
    if (!file.is_regular_file()) continue;
    const fs::path relative = fs::relative(file.path(), folder_->path());
    SCOPED_TRACE(relative.string());
    ASSERT_TRUE(fs::exists(other.path() / relative));
    // Anything but an archive has to match as a whole file. Archives are compared entry by entry,
    // by name and unpacked content, so their other header fields play no part.
    if (relative.extension() != ".zip") {
      auto mine = platform::readWholeFile(file.path());
      auto theirs = platform::readWholeFile(other.path() / relative);
      ASSERT_TRUE(mine && theirs);
      EXPECT_TRUE(*mine == *theirs);
      continue;
    }
    const auto first = entriesOf("/" + relative.string());
    // Opened directly, because entriesOf only looks in the suite's own tree.
    auto archive = platform::ZipArchive::open(other.path() / relative);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(archive->entries()[i].name, first[i].name);
      auto bytes = archive->inflate(i, platform::ZipArchive::kAnySize);
      ASSERT_TRUE(bytes);
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), first[i].content) << first[i].name;
    }
    ++archives;
  }
  EXPECT_EQ(archives, 135);
}

// A new tree replaces what an older one left in its own folders, and nothing beside them.
TEST_F(SampleContentTest, WritingAgainReplacesItsOwnTreesOnly) {
  g6test::TempDir other("g6-sample-again");
  // A leftover archive inside a folder the writer owns, and below it a file beside those folders.
  // The first must disappear and the second must survive.
  ASSERT_TRUE(platform::writeWholeFile(other / "quillora/grd06/olum/f99.zip", {1}));
  ASSERT_TRUE(platform::writeWholeFile(other / "notes.txt", {2}));
  ASSERT_TRUE(SampleContent(catalogue()).write(other.path()));
  EXPECT_FALSE(fs::exists(other / "quillora/grd06/olum/f99.zip"));
  EXPECT_TRUE(fs::exists(other / "quillora/grd06/olum/f3.zip"));
  EXPECT_TRUE(fs::exists(other / "notes.txt"));
}

}  // namespace
}  // namespace grade6::tools
