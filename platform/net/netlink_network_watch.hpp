#pragma once
// The Linux network watch: a netlink socket subscribed to link and address changes, read by a
// thread of its own that posts one change to the loop per burst of kernel messages (one link
// coming up brings several). The socket belongs to the network namespace of the thread that
// creates the watch. Not counted as work in flight: it watches for the whole run.

#include <memory>
#include <thread>

#include "platform/loop/event_loop.hpp"
#include "platform/net/network_watch.hpp"
#include "platform/result.hpp"

namespace platform {

class NetlinkNetworkWatch final : public NetworkWatch {
 public:
  static Result<std::unique_ptr<NetlinkNetworkWatch>> create(EventLoop& loop);
  ~NetlinkNetworkWatch() override;

 private:
  NetlinkNetworkWatch(EventLoop& loop, int socket, int wake);
  void run();
  void post();

  EventLoop& loop_;
  int socket_;
  int wake_;  // an eventfd that ends the thread
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::thread thread_;
};

}  // namespace platform
