#include "content/unzip_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/zip/zip_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

using platform::Bytes;
using platform::ZipWriter;

Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

class UnzipFileTest : public ::testing::Test {
 protected:
  UnzipFileTest() : storage(dir.path() / "private", dir.path() / "install") {
    log.setSink([](std::string_view) {});
    log.startRecording();
  }

  // Builds an archive in storage from (name, content) pairs; a name ending in "/" is a folder.
  void makeArchive(const std::string& relative,
                   const std::vector<std::pair<std::string, std::string>>& entries,
                   ZipWriter::Method method = ZipWriter::Method::Deflate) {
    std::filesystem::create_directories(storage.privatePath(relative).parent_path());
    auto writer = ZipWriter::create(storage.privatePath(relative));
    ASSERT_TRUE(writer);
    for (const auto& [name, content] : entries) {
      if (name.back() == '/')
        ASSERT_TRUE(writer->addFolder(name));
      else
        ASSERT_TRUE(writer->addFile(name, bytes(content), method));
    }
    ASSERT_TRUE(writer->close());
  }
  std::string read(const std::string& relative) {
    auto content = storage.readFile(relative);
    return content ? std::string(content->begin(), content->end()) : "<missing>";
  }

  g6test::TempDir dir;
  platform::Storage storage;
  platform::DebugLog log;
};

TEST_F(UnzipFileTest, WritesEveryEntryUnderTheTargetAndDeletesTheArchive) {
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"f3/", ""}, {"f3/o_f3_a1.movie", "animation"}, {"f3/o_f3_i1.movie", "exercise"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_a1.movie"), "animation");
  EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_i1.movie"), "exercise");
  EXPECT_FALSE(storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_TRUE(log.contains("DIR  --->f3/"));
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.rfind("FILE --->f3/", 0) == 0; }),
            2);
  // Only the lesson folder is left: no staging folder beside it.
  int children = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(storage.privatePath("orvin/grd06/olum")))
    ++children;
  EXPECT_EQ(children, 1);
}

TEST_F(UnzipFileTest, EmptyTargetMeansTheStorageRoot) {
  makeArchive("orvin/grd06/tashvigh.zip", {{"tashvigh/t1.movie", "well done"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/tashvigh.zip", ""));
  EXPECT_EQ(read("orvin/grd06/tashvigh/t1.movie"), "well done");
}

TEST_F(UnzipFileTest, UnpackingOverALessonFolderReplacesSameNamesAndKeepsTheRest) {
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3/old.movie", bytes("old")));
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3/o_f3_a1.movie", bytes("first")));
  makeArchive("orvin/grd06/olum/f3.zip", {{"f3/o_f3_a1.movie", "second"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_a1.movie"), "second");
  EXPECT_EQ(read("orvin/grd06/olum/f3/old.movie"), "old");
}

TEST_F(UnzipFileTest, EntriesThatWouldLeaveTheTargetAreCountedAndNotWritten) {
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"../x", "up"}, {"/etc/x", "abs"}, {"f3/../../y", "up2"}, {"f3/ok.movie", "ok"}});
  {
    auto writer = ZipWriter::create(storage.privatePath("orvin/grd06/olum/f4.zip"));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->addSymbolicLink("f4/link", "/etc/passwd"));
    ASSERT_TRUE(writer->addFile("f4/ok.movie", bytes("ok")));
    ASSERT_TRUE(writer->close());
  }
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum"));
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f4.zip", "olum"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/ok.movie"), "ok");
  EXPECT_EQ(read("orvin/grd06/olum/f4/ok.movie"), "ok");
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::symlink_status(storage.privatePath("orvin/grd06/olum/f4/link"))));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "private/orvin/grd06/x"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "private/orvin/grd06/y"));
  EXPECT_FALSE(storage.exists("orvin/grd06/olum/f3.zip"));
}

TEST(EscapesTargetTest, AbsoluteAndParentSegments) {
  for (const char* bad : {"../x", "/etc/x", "\\x", "a/../b", "a\\..\\b", "C:/x", "..", ""})
    EXPECT_TRUE(escapesTarget(bad)) << bad;
  for (const char* good : {"f3/", "f3/a.movie", "a..b/c", "...", "f3/.hidden"})
    EXPECT_FALSE(escapesTarget(good)) << good;
}

class BrokenArchiveTest : public UnzipFileTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenArchiveTest, IsDeletedAndLeavesNothingThatLooksReady) {
  const std::string kind = GetParam();
  const std::string archive = "orvin/grd06/olum/f3.zip";
  if (kind == "empty") {
    auto writer = ZipWriter::create(storage.privatePath(archive));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->close());
    if (!storage.exists(archive)) {
      ASSERT_TRUE(storage.writeFile(archive, {}));
    }
  } else if (kind == "garbage") {
    ASSERT_TRUE(storage.writeFile(archive, bytes("this is no archive at all")));
  } else {
    std::string payload(4000, 'a');
    makeArchive(archive, {{"f3/", ""}, {"f3/first.movie", "fine"}, {"f3/second.movie", payload}},
                ZipWriter::Method::Store);
    auto content = *storage.readFile(archive);
    if (kind == "corrupt") {
      auto at = std::search(content.begin(), content.end(), payload.begin(), payload.begin() + 100);
      ASSERT_NE(at, content.end());
      at[50] = 'b';  // the CRC no longer matches
    } else {
      content.resize(content.size() / 2);
    }
    ASSERT_TRUE(storage.writeFile(archive, content));
  }
  EXPECT_FALSE(unzipFile(storage, log, archive, "olum"));
  EXPECT_FALSE(storage.exists("orvin/grd06/olum/f3"));
  EXPECT_FALSE(storage.exists(archive));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenArchiveTest,
                         ::testing::Values("empty", "garbage", "corrupt", "truncated"));

TEST_F(UnzipFileTest, AnEntryThatCannotBeWrittenFailsTheUnpack) {
  // A file where the subject folder should be: nothing can be created under it.
  makeArchive("orvin/grd06/f3.zip", {{"f3/a.movie", "a"}});
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum", bytes("not a folder")));
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum.zip", *storage.readFile("orvin/grd06/f3.zip")));
  EXPECT_FALSE(unzipFile(storage, log, "orvin/grd06/olum.zip", "olum"));
  EXPECT_EQ(read("orvin/grd06/olum"), "not a folder");
}

}  // namespace
}  // namespace grade6
