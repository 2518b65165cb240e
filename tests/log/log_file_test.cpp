#include "platform/log/log_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;

std::vector<std::string> linesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LogFileTest, AppendsLinesAndKeepsThoseOfAnEarlierRun) {
  g6test::TempDir dir;
  const fs::path file = dir.path() / "log/grade6.log";
  {
    auto log = platform::LogFile::open(file);
    ASSERT_TRUE(log) << log.error();
    ASSERT_TRUE(log.value()->write("first run"));
  }
  auto log = platform::LogFile::open(file);
  ASSERT_TRUE(log) << log.error();
  ASSERT_TRUE(log.value()->write("second run"));
  ASSERT_TRUE(log.value()->write(""));
  EXPECT_THAT(linesOf(file), ElementsAre("first run", "second run", ""));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A bound of 160 bytes: 20-byte lines (with their newline) fill a file with eight, the ninth
// starts it anew, and the file before is kept as FILE.1, replacing an older one. The pair
// always holds the latest lines, in order, and neither passes the bound.
TEST(LogFileTest, RotatesAtItsBoundKeepingTheLatestLines) {
  g6test::TempDir dir;
  const fs::path file = dir.path() / "grade6.log", older = dir.path() / "grade6.log.1";
  auto log = platform::LogFile::open(file, 160);
  ASSERT_TRUE(log) << log.error();
  auto line = [](int n) { return "line " + std::string(12, '.') + std::to_string(n + 10); };
  for (int n = 0; n < 19; ++n) {
    ASSERT_TRUE(log.value()->write(line(n)));
    EXPECT_LE(fs::file_size(file), 160u) << n;
  }
  EXPECT_LE(fs::file_size(older), 160u);
  EXPECT_THAT(linesOf(older), ElementsAre(line(8), line(9), line(10), line(11), line(12), line(13),
                                          line(14), line(15)));
  EXPECT_THAT(linesOf(file), ElementsAre(line(16), line(17), line(18)));
  EXPECT_FALSE(fs::exists(dir.path() / "grade6.log.2"));

  // Opened again with a bound the file already fills, the next line rotates at once.
  log.value().reset();
  auto again = platform::LogFile::open(file, 60);
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(again.value()->write("next"));
  EXPECT_THAT(linesOf(file), ElementsAre("next"));
  EXPECT_THAT(linesOf(older), ElementsAre(line(16), line(17), line(18)));
}

TEST(LogFileTest, ALongLineIsCutToAnEighthOfTheBound) {
  g6test::TempDir dir;
  const fs::path file = dir.path() / "grade6.log";
  auto log = platform::LogFile::open(file, 800);
  ASSERT_TRUE(log) << log.error();
  ASSERT_TRUE(log.value()->write(std::string(100, 'a')));
  ASSERT_TRUE(log.value()->write(std::string(100'000, 'b')));
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(100, 'a'));
  EXPECT_EQ(lines[1], std::string(100, 'b') + " [cut]");
}

TEST(LogFileTest, AFolderThatCannotBeMadeIsAnError) {
  g6test::TempDir dir;
  std::ofstream(dir.path() / "taken") << "a file";
  auto log = platform::LogFile::open(dir.path() / "taken/grade6.log");
  ASSERT_FALSE(log);
  EXPECT_THAT(log.error(), ::testing::HasSubstr("taken"));
}

}  // namespace
