/*
 * Checks two browser openers: one that records addresses in memory and one that starts a real
 * program. For the second, the fixture writes a shell script to act as that program, and the two
 * sides talk through files in a temporary directory. The test creates `go` to release the script,
 * and the script answers with `out.txt`.
 */
#include "platform/desktop/browser_opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.hpp"

using namespace std::chrono_literals;
using platform::DesktopBrowser;
using platform::RecordingBrowser;

namespace {

TEST(RecordingBrowserTest, KeepsEveryAddressOpened) {
  RecordingBrowser browser;
  browser.open("https://portal/panel/help", "_blank");
  browser.open("https://portal/panel/help", "_blank");
  EXPECT_EQ(browser.opened(),
            (std::vector<std::string>{"https://portal/panel/help", "https://portal/panel/help"}));
}

// A stand-in for the opener: it waits until the test says "go", then writes how many
// arguments it got and each of them. Had open() waited for it, "go" would come too late.
class DesktopBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dir / "opener";
    std::ofstream script(program);
    // The answer is written to a `.tmp` name and then moved, so `out.txt` never appears half
    // written.
    script << "#!/bin/sh\n"
           << "i=0\n"
           << "while [ ! -e '" << (dir / "go").string() << "' ]; do\n"
           << "  i=$((i+1)); [ $i -gt 200 ] && { echo waited-too-long > '" << out().string()
           << ".tmp'; mv '" << out().string() << ".tmp' '" << out().string() << "'; exit 1; }\n"
           << "  sleep 0.05\n"
           << "done\n"
           << "{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << out().string()
           << ".tmp'\n"
           << "mv '" << out().string() << ".tmp' '" << out().string() << "'\n";
    // Closing flushes the script to disk; it must be complete, and no longer open for writing,
    // before it is run.
    script.close();
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }

  std::filesystem::path out() const { return dir / "out.txt"; }

  // Polls for up to 20 s (400 × 50 ms), longer than the script's own limit of about 10 s (200 ×
  // 0.05 s), so its `waited-too-long` answer can still be read. If nothing appears, the result is
  // empty.
  std::string waitForOutput() {
    for (int i = 0; i < 400 && !std::filesystem::exists(out()); ++i)
      std::this_thread::sleep_for(50ms);
    std::ifstream in(out());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  g6test::TempDir dir;
  std::filesystem::path program;
};

TEST_F(DesktopBrowserTest, PassesTheAddressAsOneArgumentWithoutAShellAndDoesNotWait) {
  const std::string url = "https://127.0.0.1:8443/panel/help?a=1&b=2; touch '" +
                          (dir / "pwned").string() + "' $(touch x) `id`";
  DesktopBrowser browser(program.string());
  browser.open(url, "_blank");
  std::ofstream(dir / "go").close();
  EXPECT_EQ(waitForOutput(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST_F(DesktopBrowserTest, AMissingOpenerOrAnOptionLikeAddressIsAFailureNotACrash) {
  DesktopBrowser missing((dir / "absent").string());
  EXPECT_FALSE(missing.launch("https://127.0.0.1/panel/about").ok());
  missing.open("https://127.0.0.1/panel/about", "_blank");

  // This opener exists, so the failure must come from the address starting with dashes.
  DesktopBrowser browser(program.string());
  EXPECT_FALSE(browser.launch("--help").ok());
}

}  // namespace
