#include "platform/loop/event_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using platform::EventLoop;
using platform::ManualClock;
using platform::millis;
using platform::Timer;

class EventLoopTest : public ::testing::Test {
 protected:
  ManualClock clock;
  EventLoop loop{clock};
};

TEST_F(EventLoopTest, ThirtyFrameTicksPerSecond) {
  int ticks = 0;
  loop.frameTicked().connect("count", [&] { ++ticks; });
  loop.advance(millis(1000));
  EXPECT_EQ(ticks, 30);
  loop.advance(millis(500));
  EXPECT_EQ(ticks, 45);
}

TEST_F(EventLoopTest, RepeatingTimerBeginsAFullPeriodAtStart) {
  int ticks = 0;
  Timer timer(loop, millis(1000), [&] { ++ticks; });
  loop.advance(millis(300));
  timer.start();
  loop.advance(millis(999));
  EXPECT_EQ(ticks, 0);
  loop.advance(millis(1));
  EXPECT_EQ(ticks, 1);
  loop.advance(millis(3000));
  EXPECT_EQ(ticks, 4);
  timer.stop();
  loop.advance(millis(5000));
  EXPECT_EQ(ticks, 4);
  timer.start();  // restarting begins a new full period
  loop.advance(millis(999));
  EXPECT_EQ(ticks, 4);
}

TEST_F(EventLoopTest, TimeoutsFireOnceInDueOrderAndEventsInTimeOrder) {
  std::vector<std::string> order;
  loop.setTimeout(millis(3000), [&] { order.push_back("3000"); });
  loop.setTimeout(millis(1000), [&] {
    order.push_back("1000");
    loop.setTimeout(millis(1000), [&] { order.push_back("1000+1000"); });
  });
  auto cancelled = loop.setTimeout(millis(1500), [&] { order.push_back("cancelled"); });
  loop.clearTimeout(cancelled);
  loop.advance(millis(10000));
  EXPECT_EQ(order, (std::vector<std::string>{"1000", "1000+1000", "3000"}));
  EXPECT_EQ(clock.now(), millis(10000));
}

TEST_F(EventLoopTest, PostsFromWorkerThreadsArriveBeforeTheNextFrame) {
  std::vector<std::string> order;
  loop.frameTicked().connect("frame", [&] { order.push_back("frame"); });
  std::thread worker([&] { loop.post([&] { order.push_back("posted"); }); });
  worker.join();
  EXPECT_TRUE(loop.waitForPost(std::chrono::milliseconds(1000)));
  loop.advanceOneFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "frame"}));
}

TEST_F(EventLoopTest, QuitStopsDeliveryAtOnce) {
  int ticks = 0;
  loop.frameTicked().connect("quitter", [&] {
    if (++ticks == 3) loop.quit(7);
  });
  loop.advance(millis(10000));
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(loop.quitting());
  EXPECT_EQ(loop.exitCode(), 7);
}

TEST(EventLoopRealClockTest, RunDeliversPostsAndQuits) {
  platform::RealClock clock;
  EventLoop loop(clock);
  int frames = 0;
  loop.frameTicked().connect("count", [&] { ++frames; });
  std::thread worker([&] { loop.post([&] { loop.quit(3); }); });
  EXPECT_EQ(loop.run(), 3);
  worker.join();
  EXPECT_GE(frames, 0);
}
