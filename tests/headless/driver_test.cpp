#include "platform/headless/driver.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "../app/app_harness.hpp"
#include "app/script_bridge.hpp"

namespace grade6 {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  explicit DriverTest(testing::AppHarness::Mode mode = testing::AppHarness::Mode::Granted)
      : app(mode) {}

  int run(const std::string& script) {
    ScriptBridge bridge(*app.shell);
    platform::Driver driver(app.loop, app.stage, bridge, {}, out, err);
    app.shell->launch();
    if (app.loop.quitting()) return app.loop.exitCode();
    std::istringstream in(script);
    return driver.run(in);
  }

  testing::AppHarness app;
  std::ostringstream out, err;
};

TEST_F(DriverTest, SettleCarriesTheAppToTheMainMenu) {
  EXPECT_EQ(run("settle\nprint screen\nprint index\nprint backmenu\nprint username\n"), 0);
  EXPECT_EQ(out.str(), "screen maina\nindex 0\nbackmenu \"\"\nusername null\n");
}

TEST_F(DriverTest, AdvanceFourSecondsReachesTheMainMenu) {
  EXPECT_EQ(run("advance 4000\nprint screen\n"), 0);
  EXPECT_EQ(out.str(), "screen maina\n");
}

TEST_F(DriverTest, PrintsControlsWithWhatTheyShow) {
  EXPECT_EQ(run("settle\n"
                "goto PLANET5\n"
                "print dl_613\n"
                "print prog_613\n"
                "print msg_txt\n"
                "print no_such_control\n"
                "print o_f3_i2v\n"),
            0);
  EXPECT_EQ(out.str(),
            "dl_613 visible x=358 y=170\n"
            "prog_613 hidden x=358 y=179\n"
            "msg_txt hidden text=\"\" x=20 y=25\n"
            "no_such_control absent\n"
            "o_f3_i2v absent\n");
}

TEST_F(DriverTest, TapsBackAndKeyBackFollowTheBackRule) {
  EXPECT_EQ(run("settle\ngoto PLANET7\ntap back\nprint screen\nprint index\n"
                "goto p6_3\nkey back\nprint screen\n"),
            0);
  EXPECT_EQ(out.str(), "screen maina\nindex 6\nscreen PLANET6\n");
}

TEST_F(DriverTest, BackOnTheMainMenuQuitsAndTheRestOfTheScriptIsNotRun) {
  EXPECT_EQ(run("settle\nkey back\nprint screen\n"), 0);
  EXPECT_TRUE(app.loop.quitting());
  EXPECT_EQ(out.str(), "");
}

struct BadLine {
  const char* script;
  int status;
};

class DriverErrorTest : public DriverTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(DriverErrorTest, SaysWhichLineFailed) {
  EXPECT_EQ(run(std::string("settle\n# a comment\n") + GetParam().script + "\nprint screen\n"),
            GetParam().status);
  EXPECT_NE(err.str().find("line 3: "), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, DriverErrorTest,
                         ::testing::Values(BadLine{"advance", 2}, BadLine{"advance soon", 2},
                                           BadLine{"swipe 2", 2}, BadLine{"key home", 2},
                                           BadLine{"dance", 2}, BadLine{"tap no_such_control", 1},
                                           BadLine{"goto nowhere", 1}, BadLine{"call nothing", 1}));

class RefusedDriverTest : public DriverTest {
 protected:
  RefusedDriverTest() : DriverTest(testing::AppHarness::Mode::AskDenied) {}
};

TEST_F(RefusedDriverTest, AskDeniedQuitsDuringSettle) {
  EXPECT_EQ(run("settle\nprint screen\n"), 0);
  EXPECT_TRUE(app.loop.quitting());
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace grade6
