// The real executable on a working database file it cannot use: it logs the failed statements,
// reaches the main menu and ends cleanly, and leaves the file as it found it.

#include <gtest/gtest.h>

#include "tests/store/app_process_fixture.hpp"

namespace grade6 {
namespace {

class AppFaultsTest : public AppProcessTest {
 protected:
  // Runs the app to the main menu: it must get there and end cleanly, having logged a failed
  // statement.
  void reachTheMenuDespiteTheFile() {
    std::string log, out;
    const int status = runApp(std::nullopt, log, "settle\nprint screen\n", &out);
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_EQ(out, "screen maina\n") << log;
    EXPECT_NE(log.find(kErrorLine), std::string::npos) << log;
  }
};

TEST_F(AppFaultsTest, AGarbageWorkingFileStillReachesTheMainMenu) {
  std::filesystem::create_directories(workingPath().parent_path());
  platform::Bytes garbage(64 * 1024);
  std::mt19937 random(6);
  for (auto& byte : garbage) byte = static_cast<std::uint8_t>(random());
  ASSERT_TRUE(platform::writeWholeFile(workingPath(), garbage).ok());

  reachTheMenuDespiteTheFile();
  EXPECT_TRUE(bytesOf(workingPath()) == garbage) << "the damaged file was changed";
}

TEST_F(AppFaultsTest, AFileLockedByAnotherProcessStillReachesTheMainMenu) {
  start()->WriteScore("o_f3_i2", "4");
  SqlConnection holder;
  ASSERT_TRUE(holder.open(workingPath()).ok());
  ASSERT_TRUE(holder.run("BEGIN EXCLUSIVE").ok());

  reachTheMenuDespiteTheFile();

  ASSERT_TRUE(holder.run("COMMIT").ok());
  log_.clear();
  auto database = start();
  EXPECT_FALSE(log_.contains(kErrorLine));
  EXPECT_EQ(database->score("o_f3_i2v"), "4");
}

}  // namespace
}  // namespace grade6
