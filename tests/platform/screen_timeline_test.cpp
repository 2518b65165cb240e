/*
 * Moves a timeline of six positions by frame ticks and by label, and checks where it stands and
 * what it shows. Each position gets a builder that puts one named object on the screen and an
 * action that logs its number in entered; only positions 1 and 4 carry a label. The log then shows
 * which positions were entered and in what order.
 */
#include "platform/display/screen_timeline.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

class ScreenTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 1; p <= 6; ++p) {
      std::string label = p == 1 ? "first" : p == 4 ? "fourth" : "";
      timeline.append(
          {label, [p](Container& screen) { screen.make<DisplayObject>("art" + std::to_string(p)); },
           [this, p] { entered.push_back(p); }});
    }
  }
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 100, 100};
  ScreenTimeline timeline{loop, stage};
  std::vector<int> entered;
};

TEST_F(ScreenTimelineTest, PlaysOnePositionPerFrameTickAndHoldsAtTheEnd) {
  timeline.enter(1);
  timeline.play();
  loop.advanceOneFrame();
  loop.advanceOneFrame();
  EXPECT_EQ(timeline.position(), 3);
  timeline.hold();
  loop.advance(millis(1000));
  EXPECT_EQ(timeline.position(), 3);
  timeline.play();
  // Far more ticks than positions: playing stops by itself at 6.
  loop.advance(millis(1000));
  EXPECT_EQ(timeline.position(), 6);
  EXPECT_FALSE(timeline.playing());
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ScreenTimelineTest, CurrentLabelIsTheNearestLabelAtOrBeforeThePosition) {
  EXPECT_EQ(timeline.currentLabel(), "");
  timeline.enter(3);
  EXPECT_EQ(timeline.currentLabel(), "first");
  timeline.enter(4);
  EXPECT_EQ(timeline.currentLabel(), "fourth");
  timeline.enter(6);
  EXPECT_EQ(timeline.currentLabel(), "fourth");
}

TEST_F(ScreenTimelineTest, EnteringByLabelHoldsRebuildsTheArtworkAndRunsTheEntryAction) {
  timeline.enter(1);
  timeline.play();
  EXPECT_TRUE(timeline.gotoLabel("fourth"));
  EXPECT_FALSE(timeline.playing());
  stage.screen().find("art4")->hide();
  // Going to the current label enters it again, so the hidden art4 is built anew and 4 is logged
  // twice.
  EXPECT_TRUE(timeline.gotoLabel("fourth"));
  EXPECT_TRUE(stage.screen().find("art4")->visible());  // as authored again
  EXPECT_EQ(entered, (std::vector<int>{1, 4, 4}));
  // An unknown label returns false and leaves the position alone.
  EXPECT_FALSE(timeline.gotoLabel("nowhere"));
  EXPECT_EQ(timeline.position(), 4);
}

}  // namespace
}  // namespace platform
