#include "platform/loop/event_loop.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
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

// A module player stops and drops its timer from inside a tick, and may start a new one there.
TEST_F(EventLoopTest, ATimerMayBeDestroyedFromInsideItsOwnTick) {
  int ticks = 0;
  std::unique_ptr<Timer> timer;
  timer = std::make_unique<Timer>(loop, millis(100), [&] {
    timer.reset();
    ++ticks;  // the handler's captures must outlive the timer
  });
  timer->start();
  loop.advance(millis(1000));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST_F(EventLoopTest, ATickMayDestroyItsTimerAndStartAnother) {
  std::vector<std::string> order;
  std::unique_ptr<Timer> first, second;
  first = std::make_unique<Timer>(loop, millis(100), [&] {
    first.reset();
    second = std::make_unique<Timer>(loop, millis(100), [&] { order.push_back("second"); });
    second->start();
    order.push_back("first");
  });
  first->start();
  loop.advance(millis(350));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "second"}));
  // And a tick that destroys another timer, due at the same moment, before it runs.
  std::unique_ptr<Timer> victim;
  int victimTicks = 0;
  Timer killer(loop, millis(100), [&] { victim.reset(); });
  killer.start();
  victim = std::make_unique<Timer>(loop, millis(100), [&] { ++victimTicks; });
  victim->start();
  loop.advance(millis(500));
  EXPECT_EQ(victimTicks, 0);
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

// A timeout that re-arms itself at zero delay from inside itself waits for the next frame tick
// each time: frames and completions run between its links, and advance() returns.
TEST_F(EventLoopTest, AZeroDelayChainOfTimeoutsYieldsToEachFrame) {
  std::vector<std::string> order;
  loop.frameTicked().connect("frame", [&] { order.push_back("frame"); });
  std::function<void()> link = [&] {
    order.push_back("link");
    loop.post([&] { order.push_back("posted"); });
    loop.setTimeout(0, link);
  };
  loop.setTimeout(0, link);
  loop.advance(millis(100));
  EXPECT_EQ(order, (std::vector<std::string>{"link", "posted", "frame", "link", "posted", "frame",
                                             "link", "posted", "frame", "link"}));
  EXPECT_EQ(loop.frameCount(), 3u);
  EXPECT_EQ(clock.now(), millis(100));
}

// Outside a chain the order stays: a zero-delay timeout set by a frame tick, a completion or a
// timer runs before the next frame, and so does one a timeout sets with a delay short of it.
TEST_F(EventLoopTest, ZeroDelayTimeoutsFromTicksAndCompletionsRunBeforeTheNextFrame) {
  std::vector<std::string> order;
  loop.frameTicked().connect("frame", [&] {
    order.push_back("frame");
    if (loop.frameCount() == 1) loop.setTimeout(0, [&] { order.push_back("from frame"); });
  });
  loop.post([&] { loop.setTimeout(0, [&] { order.push_back("from post"); }); });
  Timer timer(loop, millis(40), [&] {
    order.push_back("timer");
    loop.setTimeout(0, [&] {
      order.push_back("from timer");
      loop.setTimeout(millis(1), [&] { order.push_back("1 ms later"); });
    });
  });
  timer.start();
  loop.advance(millis(50));
  EXPECT_EQ(order, (std::vector<std::string>{"frame", "from post", "from frame", "timer",
                                             "from timer", "1 ms later"}));
}

// Frame ticks come paced by real time, and a completion posted from a worker thread runs on the
// loop's thread as the next event: a quit posted during the third tick leaves no fourth.
TEST(EventLoopRealClockTest, RunDeliversPostsAndQuits) {
  platform::RealClock clock;
  EventLoop loop(clock);
  int frames = 0;
  std::thread::id ranOn;
  loop.frameTicked().connect("count", [&] {
    if (++frames != 3) return;
    std::thread worker([&] {
      loop.post([&] {
        ranOn = std::this_thread::get_id();
        loop.quit(3);
      });
    });
    worker.join();
  });
  EXPECT_EQ(loop.run(), 3);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_GE(clock.now(), millis(100));
}

// A loop busy for a second does not pay back the ticks it missed in a burst: the next ones come
// paced again, a frame apart, and frameCount counts only the ticks delivered.
TEST(EventLoopRealClockTest, TicksMissedWhileBusyAreDropped) {
  platform::RealClock clock;
  EventLoop loop(clock);
  platform::Micros freeAgain = -1;
  int ticksAfter = 0;
  loop.frameTicked().connect("count", [&] {
    if (freeAgain >= 0) ++ticksAfter;
  });
  loop.post([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    freeAgain = clock.now();
    loop.setTimeout(millis(100), [&] { loop.quit(0); });
  });
  loop.run();
  EXPECT_GE(ticksAfter, 1);
  EXPECT_LE(ticksAfter, 4);
  EXPECT_EQ(loop.frameCount(), static_cast<std::uint64_t>(ticksAfter));
}

// On the real clock, too, a chain re-arming itself at zero delay runs one link a frame rather
// than as fast as the loop can go, and the loop sleeps until the next tick instead of spinning
// on the link that waits for it.
TEST(EventLoopRealClockTest, AZeroDelayChainRunsOneLinkAFrame) {
  platform::RealClock clock;
  EventLoop loop(clock);
  int links = 0;
  std::function<void()> link = [&] {
    ++links;
    loop.setTimeout(0, link);
  };
  loop.setTimeout(0, link);
  loop.frameTicked().connect("quitter", [&] {
    if (loop.frameCount() == 5) loop.quit(0);
  });
  auto cpuBefore = std::clock();
  loop.run();
  double cpuMicros = 1e6 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  EXPECT_EQ(links, 5);
  // Sleeping, it takes well under 1 % of the time; polling for the tick, a quarter or more.
  EXPECT_LT(cpuMicros, clock.now() / 10.0);
}
