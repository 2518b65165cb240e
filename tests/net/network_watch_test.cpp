#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "platform/net/netlink_network_watch.hpp"
#include "platform/net/network_watch.hpp"
#include "tests/support/loop_pump.hpp"

using namespace std::chrono_literals;
using platform::ManualNetworkWatch;
using platform::NetlinkNetworkWatch;

namespace {

TEST(ManualNetworkWatchTest, EachNotifyFiresEveryHandlerOnce) {
  ManualNetworkWatch watch;
  int changes = 0;
  EXPECT_TRUE(watch.changed().connect("onNetworkChange", [&] { ++changes; }));
  EXPECT_FALSE(watch.changed().connect("onNetworkChange", [&] { changes += 100; }));
  watch.notify();
  watch.notify();
  EXPECT_EQ(changes, 2);
}

// Sets the loopback link of the calling thread's network namespace up or down.
bool setLoopback(bool up) {
  int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (control < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(control, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    if (up)
      request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    else
      request.ifr_flags = static_cast<short>(request.ifr_flags & ~IFF_UP);
    ok = ioctl(control, SIOCSIFFLAGS, &request) == 0;
  }
  close(control);
  return ok;
}

// The watch runs in a network namespace of its own, made by a helper thread, so the test
// changes no network of the machine. Skipped where namespaces cannot be made.
class NetlinkNetworkWatchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (helper.joinable()) {
      {
        std::lock_guard lock(mutex);
        command = Command::Quit;
      }
      wake.notify_all();
      helper.join();
    }
  }

  // Starts the helper in a fresh namespace and creates the watch there; false when refused.
  bool startInOwnNamespace() {
    std::promise<bool> made;
    auto result = made.get_future();
    helper = std::thread([&] {
      if (unshare(CLONE_NEWNET) != 0) {
        made.set_value(false);
        return;
      }
      auto created = NetlinkNetworkWatch::create(loop);
      if (created) watch = std::move(*created);
      made.set_value(created.ok());
      serve();
    });
    return result.get();
  }

  // Runs `up` or `down` of the loopback link on the helper thread, inside the namespace.
  bool switchLoopback(bool up) {
    std::unique_lock lock(mutex);
    command = up ? Command::Up : Command::Down;
    wake.notify_all();
    wake.wait(lock, [&] { return command == Command::None; });
    return lastOk;
  }

  enum class Command { None, Up, Down, Quit };
  void serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return command != Command::None; });
      if (command == Command::Quit) return;
      lastOk = setLoopback(command == Command::Up);
      command = Command::None;
      wake.notify_all();
    }
  }

  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::unique_ptr<NetlinkNetworkWatch> watch;
  std::thread helper;
  std::mutex mutex;
  std::condition_variable wake;
  Command command = Command::None;
  bool lastOk = false;
};

TEST_F(NetlinkNetworkWatchTest, OneNotificationPerLinkChange) {
  if (!startInOwnNamespace()) GTEST_SKIP() << "no network namespace of our own here";
  int changes = 0;
  watch->changed().connect("count", [&] { ++changes; });

  for (bool up : {true, false, true}) {
    int before = changes;
    ASSERT_TRUE(switchLoopback(up));
    ASSERT_TRUE(g6test::deliverUntil(loop, [&] { return changes > before; }));
    g6test::deliverFor(loop, 400ms);  // the rest of the burst brings nothing more
    EXPECT_EQ(changes, before + 1) << (up ? "up" : "down");
  }
  EXPECT_EQ(loop.workInFlight(), 0);
}

TEST_F(NetlinkNetworkWatchTest, NothingAfterTheWatchIsGone) {
  if (!startInOwnNamespace()) GTEST_SKIP() << "no network namespace of our own here";
  int changes = 0;
  watch->changed().connect("count", [&] { ++changes; });
  ASSERT_TRUE(switchLoopback(true));
  std::this_thread::sleep_for(400ms);  // the change is posted but not yet delivered
  watch.reset();
  g6test::deliverFor(loop, 300ms);
  EXPECT_EQ(changes, 0);
}

}  // namespace
