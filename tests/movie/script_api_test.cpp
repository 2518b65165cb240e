// The script's API: the timeline, buttons and labels, taps, and the app's two entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lessons/player_layout.hpp"
#include "movie_fixture.hpp"
#include "platform/display/controls.hpp"
#include "tests/support/row_names.hpp"

namespace g6test {
namespace {

using platform::Button;
using platform::Point;
using platform::TextField;

TEST_F(MovieTest, EvaluateAndHomeReachTheHostWithTheirArguments) {
  loadReady(module(10, R"lua(
    app.evaluate(0, 30, 30, 60, 60, 90, 90, 0)
    app.evaluate(1.5, "45", nil, {}, "x", 1/0, 0/0)
    app.evaluate(1, 2, 3, 4, 5, 6, 7, 8, 9)
    app.evaluate()
    app.home()
  )lua"));
  using V = std::array<double, 8>;
  EXPECT_EQ(host.evaluations,
            (std::vector<V>{V{0, 30, 30, 60, 60, 90, 90, 0}, V{1.5, 45, 0, 0, 0, 0, 0, 0},
                            V{1, 2, 3, 4, 5, 6, 7, 8}, V{}}));
  EXPECT_EQ(host.homes, 1);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MovieTest, TimelineFromTheScript) {
  loadReady(module(30, R"lua(
    function on_frame(n)
      app.evaluate(n, movie.frame(), movie.frames())
      if n == 2 then movie.go(20) end
      if n == 21 then movie.stop() end
    end
  )lua"));
  tick(6);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2, 20, 21}));
  EXPECT_EQ(host.evaluations[1][1], 2);
  EXPECT_EQ(host.evaluations[1][2], 30);
  EXPECT_EQ(layer->frame(), 21);
  EXPECT_FALSE(layer->playing());
}

TEST_F(MovieTest, GoFromTheScriptTakesAnyNumber) {
  loadReady(module(30, R"lua(
    function on_frame(n)
      app.evaluate(n)
      if n == 2 then movie.go(1/0) end
      if n == 30 then movie.go(0/0) end
      if n == 1 and movie.frame() == 1 and not again then again = true movie.go(-1/0) end
    end
  )lua"));
  tick(6);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 1, 2, 30, 1, 2}));
}

// The clock of a module is the app's count, not its frames: on_second follows the count while
// the timeline plays, while it is stopped and once it holds its last frame, once for each
// change and before that tick's on_frame; app.elapsed() reads it at any time.
TEST_F(MovieTest, OnSecondFollowsTheAppsCountPlayingOrNot) {
  host.seconds = 7;
  loadReady(module(4, R"lua(
    app.evaluate(-1, app.elapsed())
    function on_second(s) app.evaluate(s, app.elapsed(), movie.frame()) end
    function on_frame(n)
      app.evaluate(100 + n)
      if n == 2 then movie.stop() end
    end
  )lua"));
  tick(3);  // frames 1 and 2, then stopped
  host.seconds = 8;
  tick(2);
  host.seconds = 9.5;  // a count between whole seconds gives the whole seconds
  tick();
  host.seconds = 9.75;
  tick();
  layer->play();
  tick(3);  // frames 3 and 4, the last
  host.seconds = 100;
  tick();
  host.seconds = 0;  // a count that starts again is told too
  tick();
  using V = std::array<double, 8>;
  EXPECT_EQ(host.evaluations, (std::vector<V>{V{-1, 7}, V{101}, V{102}, V{8, 8, 2}, V{9, 9.5, 2},
                                              V{103}, V{104}, V{100, 100, 4}, V{0, 0, 4}}));
  EXPECT_FALSE(layer->playing());
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(MovieTest, ElapsedGivesWholeSecondsAsIntegers) {
  host.seconds = 102;
  expectPrinted({{"app.elapsed()", "102"},
                 {"string.format('%d:%02d', app.elapsed() // 60, app.elapsed() % 60)", "1:42"},
                 {"math.type(app.elapsed())", "integer"}});
  host.seconds = 1.5;
  log.clear();
  expectPrinted({{"app.elapsed()", "1.5"}});
  host.seconds = std::nan("");
  log.clear();
  expectPrinted({{"app.elapsed()", "0"}});
}

// A script that errors in on_second is stopped like one that errors anywhere else.
TEST_F(MovieTest, AnErrorInOnSecondStopsTheScript) {
  loadReady(module(10, "function on_second(s) error('second ' .. s) end"));
  host.seconds = 3;
  tick(2);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Movie module m script stopped: error: m:1: second 3");
  EXPECT_FALSE(layer->scriptRunning());
}

TEST_F(MovieTest, TwoLayersOnOneLoopPlayTogether) {
  platform::MovieLayer other("loader", loop, stage, log, host);
  loadReady(module(10));
  other.load(module(10), "other");
  loop.advance(0);
  tick(3);
  EXPECT_EQ(layer->frame(), 3);
  EXPECT_EQ(other.frame(), 3);
}

class ScriptButtonTest : public MovieTest {
 protected:
  ScriptButtonTest() : MovieTest(grade6::player_layout::kModulePlacement) {}
  // Taps through the stage at the centre of a visible object.
  void tap(const std::string& name) {
    platform::DisplayObject* object = stage.findVisible(name);
    ASSERT_NE(object, nullptr) << name;
    Point centre = object->localToGlobal(object->bounds().centre());
    stage.pointerDown(centre);
    stage.pointerUp(centre);
    stage.collect();
  }
};

TEST_F(ScriptButtonTest, TapOnAScriptButtonReachesOnTapWithItsName) {
  loadReady(module(10, R"lua(
    movie.button("ok", 100, 50, 80, 30, "OK")
    movie.button("no", 300, 50, 80, 30, "No")
    movie.label("title", 400, 20, "Question")
    function on_tap(name) print("tapped " .. name) end
  )lua"));
  auto* ok = dynamic_cast<Button*>(layer->find("ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->look().caption, "OK");
  EXPECT_DOUBLE_EQ(ok->localToGlobal({0, 0}).x,
                   grade6::player_layout::kModuleX + grade6::player_layout::kModuleScale * 100);
  auto* title = dynamic_cast<TextField*>(layer->find("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Question");

  tap("no");
  tap("ok");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Movie module m: tapped no", "Movie module m: tapped ok"}));
}

TEST_F(ScriptButtonTest, ButtonsAreUpdatedByNameAndRemoved) {
  loadReady(module(10, R"lua(
    movie.button("b", 0, 0, 10, 10, "one")
    movie.button("b", 5, 5, 20, 20, "two")
    movie.label("l", 0, 0, "x")
    movie.button("l", 0, 0, 10, 10, "now a button")
    movie.remove("nothing")
    function on_tap(name) movie.remove(name) print("removed " .. name) end
  )lua"));
  EXPECT_EQ(layer->children().size(), 2u);
  auto* b = dynamic_cast<Button*>(layer->find("b"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->look().caption, "two");
  EXPECT_EQ(b->bounds().width, 20);
  EXPECT_NE(dynamic_cast<Button*>(layer->find("l")), nullptr);

  tap("b");  // removes the button whose handler runs
  EXPECT_EQ(layer->find("b"), nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Movie module m: removed b"}));
}

TEST_F(ScriptButtonTest, UnloadRemovesButtonsAndEndsTheScript) {
  loadReady(module(10, R"lua(
    movie.button("ok", 0, 0, 80, 30, "OK")
    function on_frame(n) app.evaluate(n) end
    function on_tap(name) app.evaluate(-1) end
  )lua"));
  tick(2);
  platform::DisplayObject* ok = stage.findVisible("ok");
  ASSERT_NE(ok, nullptr);
  Point centre = ok->localToGlobal(ok->bounds().centre());

  layer->unload();
  tick(3);
  stage.pointerDown(centre);
  stage.pointerUp(centre);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(stage.findVisible("ok"), nullptr);
  EXPECT_TRUE(layer->children().empty());
  EXPECT_FALSE(layer->scriptRunning());
  EXPECT_EQ(loop.frameTicked().size(), 0u);
}

// The app's home_Clicked unloads the module and takes its layer off the display from inside
// the script's call; the script goes on no further and nothing is touched after it is freed.
struct Teardown {
  const char* name;
  std::string script;
  bool tap;
};

std::ostream& operator<<(std::ostream& out, const Teardown& t) {
  return out << t.name;
}

class HomeTeardownTest : public ScriptButtonTest, public ::testing::WithParamInterface<Teardown> {};

TEST_P(HomeTeardownTest, UnloadingFromInsideTheScriptIsSafe) {
  std::unique_ptr<platform::DisplayObject> offDisplay;
  host.onHome = [&] {
    layer->unload();
    offDisplay = stage.root().removeChild(*layer);
  };
  loadReady(module(10, "movie.button('home', 0, 0, 80, 30, 'Home')\n" + GetParam().script));
  host.seconds = 1;
  if (GetParam().tap) tap("home");
  tick(3);
  stage.collect();
  EXPECT_EQ(host.homes, 1);
  EXPECT_NE(offDisplay, nullptr);
  EXPECT_FALSE(layer->scriptRunning());
  EXPECT_TRUE(layer->children().empty());
  EXPECT_TRUE(host.evaluations.empty());  // nothing after app.home() ran
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];

  // The layer is reused for the next module.
  stage.root().addChild(std::move(offDisplay));
  host.onHome = nullptr;
  loadReady(module(5, "function on_frame(n) app.evaluate(n) end"));
  tick();
  EXPECT_EQ(evaluated(), (std::vector<double>{1}));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HomeTeardownTest,
    ::testing::Values(
        Teardown{"FromTheTopLevel", "app.home() app.evaluate(1) while true do end", false},
        Teardown{"FromOnFrame",
                 "function on_frame(n) app.home() movie.button('x', 0, 0, 1, 1) app.evaluate(n) "
                 "end",
                 false},
        Teardown{"FromOnSecond",
                 "function on_second(s) app.home() app.evaluate(s) end "
                 "function on_frame(n) app.evaluate(n) end",
                 false},
        Teardown{"FromOnTap",
                 "function on_tap(name) app.home() pcall(app.evaluate, 1) app.evaluate(2) end",
                 true}),
    byName);

struct TextBound {
  const char* name;
  std::string script;
  bool stopped;
};

void PrintTo(const TextBound& t, std::ostream* os) {
  *os << t.name;
}

class ScriptTextTest : public MovieTest, public ::testing::WithParamInterface<TextBound> {
 protected:
  // Bytes of text the module's labels and buttons hold.
  std::size_t heldText() const {
    std::size_t bytes = 0;
    for (const auto& child : layer->children()) {
      if (auto* field = dynamic_cast<const TextField*>(child.get()))
        bytes += field->text().size();
      else if (dynamic_cast<const Button*>(child.get()))
        bytes += child->look().caption.size();
    }
    return bytes;
  }
};

// Every row fills the bound exactly, with 256 labels of 64 bytes or four of 4 KiB (`long(i)`),
// and some then pass it. Past it the script is stopped with one line, the texts it set stay and
// the animation plays on.
TEST_P(ScriptTextTest, LabelsAndCaptionsHoldAtMostTheBoundOfTextInAll) {
  ASSERT_EQ(platform::MovieLayer::kMaxScriptTextBytes, 256u * 64);
  const std::string helpers =
      "local function long(i) return ('x'):rep(4090) .. string.format('%06d', i) end\n"
      "local function four() for i = 1, 4 do movie.label('l' .. i, 0, 0, long(i)) end end\n";
  loadReady(module(10, helpers + GetParam().script));
  tick(3);
  if (GetParam().stopped) {
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "Movie module m script stopped: its labels and buttons would hold more than 16384 "
              "bytes of text");
  } else {
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
  }
  EXPECT_EQ(layer->scriptRunning(), !GetParam().stopped);
  EXPECT_EQ(heldText(), platform::MovieLayer::kMaxScriptTextBytes);
  EXPECT_EQ(layer->frame(), 3);

  // The next module starts with none of it.
  const std::size_t lines = log.lines().size();
  loadReady(module(10, helpers + "four()"), "next");
  EXPECT_EQ(log.lines().size(), lines);
  EXPECT_TRUE(layer->scriptRunning());
  EXPECT_EQ(heldText(), platform::MovieLayer::kMaxScriptTextBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ScriptTextTest,
    ::testing::Values(
        TextBound{"AtTheBound", "for i = 1, 256 do movie.label('l' .. i, 0, 0, ('y'):rep(64)) end",
                  false},
        TextBound{"OneBytePastIt",
                  "for i = 1, 256 do movie.label('l' .. i, 0, 0, ('y'):rep(64)) end\n"
                  "movie.label('l256', 0, 0, ('y'):rep(65))",
                  true},
        // 256 labels of 4 KiB, new on every frame: stopped at the fifth on the first frame.
        TextBound{"LongLabelsEveryFrame",
                  "function on_frame(n)\n"
                  "  for i = 1, 256 do movie.label('l' .. i, 0, 0, long(n * 1000 + i)) end\n"
                  "end",
                  true},
        TextBound{"ANewTextReplacesTheOld", "function on_frame(n) for r = 1, 20 do four() end end",
                  false},
        TextBound{"RemovingGivesBackTheText",
                  "four() movie.remove('l1') movie.label('l5', 0, 0, long(5))", false},
        TextBound{"ALongerTextCountsItsNewLength",
                  "movie.label('l1', 0, 0, 'x') four() movie.label('z', 0, 0, 'z')", true},
        TextBound{"ACaptionCounts", "four() movie.button('b', 0, 0, 10, 10, 'x')", true},
        TextBound{"ACaptionMadeFirstCounts", "movie.button('b', 0, 0, 10, 10, long(0)) four()",
                  true},
        TextBound{"ALongerCaptionCountsItsNewLength",
                  "movie.button('b', 0, 0, 10, 10, 'x') movie.button('b', 0, 0, 10, 10, long(0)) "
                  "for i = 1, 3 do movie.label('l' .. i, 0, 0, long(i)) end "
                  "movie.label('z', 0, 0, 'z')",
                  true},
        TextBound{"ALabelMadeAButtonGivesBackItsText",
                  "four() movie.button('l1', 0, 0, 10, 10, long(1))", false},
        TextBound{"AButtonMadeALabelGivesBackItsCaption",
                  "movie.button('b', 0, 0, 10, 10, long(0)) for i = 1, 3 do "
                  "movie.label('l' .. i, 0, 0, long(i)) end movie.label('b', 0, 0, long(4))",
                  false}),
    byName);

TEST_F(MovieTest, TopLevelThatGoesHomeGivesNoReadyNotice) {
  host.onHome = [&] { layer->unload(); };
  loadReady(module(10, "app.home()"));
  EXPECT_EQ(readyNotices, 0);
  EXPECT_EQ(host.homes, 1);
}

TEST_F(MovieTest, DestroyingTheLayerEndsItsSubscriptions) {
  loadReady(module(10, "function on_frame(n) app.evaluate(n) end"));
  layer->load(module(10), "pending");
  stage.root().removeChild(*layer);  // destroyed here, with a ready event pending
  layer = nullptr;
  tick(3);
  EXPECT_EQ(loop.frameTicked().size(), 0u);
  EXPECT_TRUE(host.evaluations.empty());
}

}  // namespace
}  // namespace g6test
