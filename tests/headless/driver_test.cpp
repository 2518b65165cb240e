#include "platform/headless/driver.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <set>
#include <sstream>
#include <vector>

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
  EXPECT_EQ(run("wait\nadvance 4000\nprint screen\n"), 0);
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
            "dl_613 visible x=506 y=86\n"
            "prog_613 hidden x=506 y=102\n"
            "msg_txt hidden text=\"\" x=20 y=25\n"
            "no_such_control absent\n"
            "o_f3_i2v absent\n");
}

// A subject screen read as a pupil reads it: its name, then each lesson's number and title;
// a text hidden or empty shows nothing, and is not printed.
TEST_F(DriverTest, PrintsTheTextsAScreenShowsInReadingOrder) {
  EXPECT_EQ(run("settle\ngoto PLANET6\n"), 0);
  app.stage.screen().find("r_f1_name")->hide();
  app.stage.screen().findAs<platform::TextField>("r_f3_name")->setText("");
  ScriptBridge bridge(*app.shell);
  platform::Driver driver(app.loop, app.stage, bridge, {}, out, err);
  std::istringstream script("print texts\n");
  EXPECT_EQ(driver.run(script), 0);
  const std::string texts = out.str();
  EXPECT_EQ(texts.substr(0, texts.find('\n', texts.find("r_f3_title")) + 1),
            "text title \"ریاضی\"\n"
            "text r_f1_title \"عدد و الگوهای عددی\"\n"
            "text r_f2_name \"۲\"\n"
            "text r_f2_title \"کسر\"\n"
            "text r_f3_title \"عددهای اعشاری\"\n");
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

double monotonicMillis() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// `print clock` reads real time on the monotonic clock that callers outside read too: sleeping
// moves it, advancing app time alone does not.
// `type` taps the number field, a key for each character and key_ok; `print` shows the field
// in Persian digits, as the pupil sees it, while the script gets ASCII.
// A mixed number typed as a quoted text, taps and keys alike; `print` shows the field as drawn.
// With the keypad open, Backspace takes a character back and leaves the screen as it is; Escape
// (the back key) closes the keypad, and only the next back leaves the module.
TEST_F(DriverTest, TheKeyboardTypesIntoTheKeypadAndBackLeavesOnlyOnceItIsClosed) {
  const std::string module =
      R"({"movie": 1, "width": 800, "height": 600, "frames": 100, "script": )"
      R"("movie.entry('answer', 100, 100, 200, 60) )"
      R"(function on_entry(name, text) movie.label('echo', 400, 300, name .. ' ' .. text) end"})";
  ASSERT_TRUE(app.storage.writeFile("orvin/grd06/olum/f3/o_f3_i2.movie",
                                    platform::Bytes(module.begin(), module.end())));
  ASSERT_EQ(run("settle\n"), 0);
  app.shell->tarnsationfxto("p5_3");
  app.shell->player().openModule("orvin/grd06/olum/f3/o_f3_i2", "o_f3_i2", false);
  app.advance(0);
  ScriptBridge bridge(*app.shell);
  platform::Driver driver(app.loop, app.stage, bridge, {}, out, err);
  std::istringstream script(
      "type answer \"2 1/3\"\nprint answer\nprint echo\n"
      "tap answer\nkeys \"۱۲/\"\nprint answer\nkey erase\nkey erase\nprint answer\n"
      "print screen\nkey back\nprint keypad\nprint screen\nkey back\nprint screen\n");
  EXPECT_EQ(driver.run(script), 0) << err.str();
  EXPECT_EQ(out.str(),
            "answer visible text=\"۲ ۱/۳\" x=100 y=100\n"
            "echo visible text=\"answer 2 1/3\" x=400 y=300\n"
            "answer visible text=\"۱۲/□\" x=100 y=100\n"
            "answer visible text=\"۱\" x=100 y=100\n"
            "screen loader\n"
            "keypad absent\n"
            "screen loader\n"
            "screen p5_3\n");
}

TEST_F(DriverTest, TypeEntersANumberWithTheKeypad) {
  const std::string module =
      R"({"movie": 1, "width": 800, "height": 600, "frames": 100, "script": )"
      R"("movie.entry('answer', 100, 100, 200, 60) )"
      R"(function on_entry(name, text) movie.label('echo', 400, 300, name .. ' ' .. text) end"})";
  ASSERT_TRUE(app.storage.writeFile("orvin/grd06/olum/f3/o_f3_i2.movie",
                                    platform::Bytes(module.begin(), module.end())));
  ASSERT_EQ(run("settle\n"), 0);
  app.shell->tarnsationfxto("p5_3");
  app.shell->player().openModule("orvin/grd06/olum/f3/o_f3_i2", "o_f3_i2", false);
  app.advance(0);
  ScriptBridge bridge(*app.shell);
  platform::Driver driver(app.loop, app.stage, bridge, {}, out, err);
  std::istringstream script(
      "type answer -12.5\nprint answer\nprint echo\nprint key_ok\n"
      "type answer 3/4/5\nprint echo\n");
  EXPECT_EQ(driver.run(script), 0) << err.str();
  EXPECT_EQ(out.str(),
            "answer visible text=\"−۱۲٫۵\" x=100 y=100\n"
            "echo visible text=\"answer -12.5\" x=400 y=300\n"
            "key_ok absent\n"
            "echo visible text=\"answer 3/45\" x=400 y=300\n");
  std::istringstream bad("type answer 1x\n");
  EXPECT_EQ(driver.run(bad), 2);
  std::istringstream nothing("type nothing 1\n");
  EXPECT_EQ(driver.run(nothing), 1);
}

// `seed` fixes math.random for every module opened after it: the same shuffle at each opening,
// another for another seed; once the driver is gone, openings differ again.
TEST_F(DriverTest, SeedFixesTheShuffleOfEveryModuleOpenedAfterIt) {
  const std::string module =
      R"({"movie": 1, "width": 800, "height": 600, "frames": 100, "script": )"
      R"("local t = {'a','b','c','d','e','f','g','h'} )"
      R"(for i = #t, 2, -1 do local j = math.random(i) t[i], t[j] = t[j], t[i] end )"
      R"x(movie.label('order', 400, 300, table.concat(t))"})x";
  ASSERT_TRUE(app.storage.writeFile("orvin/grd06/olum/f3/o_f3_i2.movie",
                                    platform::Bytes(module.begin(), module.end())));
  ASSERT_EQ(run("settle\n"), 0);
  app.shell->tarnsationfxto("p5_3");
  auto opening = [this] {
    app.shell->player().openModule("orvin/grd06/olum/f3/o_f3_i2", "o_f3_i2", false);
    app.advance(0);
    auto* order = dynamic_cast<platform::TextField*>(app.stage.findVisible("order"));
    return order ? order->text() : std::string("none");
  };
  std::string first, again, other;
  {
    ScriptBridge bridge(*app.shell);
    platform::Driver driver(app.loop, app.stage, bridge, {}, out, err);
    std::istringstream seven("seed 7\n"), eight("seed 8\n");
    ASSERT_EQ(driver.run(seven), 0) << err.str();
    first = opening();
    again = opening();
    ASSERT_EQ(driver.run(eight), 0) << err.str();
    other = opening();
  }
  EXPECT_EQ(first.size(), 8u) << first;
  EXPECT_EQ(again, first);
  EXPECT_NE(other, first);
  std::set<std::string> unseeded;
  for (int i = 0; i < 10; ++i) unseeded.insert(opening());
  EXPECT_GT(unseeded.size(), 1u);
}

TEST_F(DriverTest, PrintClockTellsRealMonotonicMilliseconds) {
  double before = monotonicMillis();
  EXPECT_EQ(run("print clock\nadvance 5000\nprint clock\nsleep 40\nprint clock\n"), 0);
  double after = monotonicMillis();
  std::istringstream lines(out.str());
  std::vector<double> clocks;
  for (std::string word, value; lines >> word >> value;) {
    EXPECT_EQ(word, "clock");
    EXPECT_EQ(value.find_first_not_of("0123456789."), std::string::npos) << value;
    clocks.push_back(std::stod(value));
  }
  ASSERT_EQ(clocks.size(), 3u) << out.str();
  EXPECT_LE(before, clocks[0] + 0.001);
  EXPECT_LT(clocks[1] - clocks[0], 5000);
  EXPECT_GE(clocks[2] - clocks[1], 40);
  EXPECT_LE(clocks[2], after + 0.001);
}

struct BadLine {
  const char* script;
  int status;
};

void PrintTo(const BadLine& line, std::ostream* os) {
  *os << '"' << line.script << "\" exits " << line.status;
}

class DriverErrorTest : public DriverTest, public ::testing::WithParamInterface<BadLine> {};

// "drag back -2e6 0" names its case "drag_back__2e6_0".
std::string lineName(const ::testing::TestParamInfo<BadLine>& info) {
  std::string name = info.param.script;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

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
                                           BadLine{"goto nowhere", 1}, BadLine{"call nothing", 1}),
                         lineName);

// Every number outside its command's range is a line the driver cannot parse: app time spans
// from 0 to a day, drag offsets within a million pixels, swipes -1, 0 or 1.
INSTANTIATE_TEST_SUITE_P(NumbersOutOfRange, DriverErrorTest,
                         ::testing::Values(BadLine{"advance inf", 2}, BadLine{"advance nan", 2},
                                           BadLine{"advance -1", 2}, BadLine{"advance 1e13", 2},
                                           BadLine{"advance 1e400", 2}, BadLine{"sleep inf", 2},
                                           BadLine{"sleep nan", 2}, BadLine{"sleep 1e13", 2},
                                           BadLine{"settle -1", 2}, BadLine{"settle nan", 2},
                                           BadLine{"settle 1e13", 2}, BadLine{"drag back inf 0", 2},
                                           BadLine{"drag back 0 nan", 2},
                                           BadLine{"drag back -2e6 0", 2},
                                           BadLine{"drag back 0 1e400", 2}, BadLine{"swipe nan", 2},
                                           BadLine{"swipe 0.5", 2}, BadLine{"seed -1", 2},
                                           BadLine{"seed 1.5", 2}, BadLine{"seed 1e16", 2},
                                           BadLine{"seed", 2}),
                         lineName);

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
