#pragma once
// Notification of network changes (a link or an address coming or going). changed() fires on
// the loop thread, once per change; subscriptions are keyed by handler name.

#include "platform/loop/signal.hpp"

namespace platform {

class NetworkWatch {
 public:
  virtual ~NetworkWatch() = default;
  Signal<>& changed() { return changed_; }

 protected:
  Signal<> changed_;
};

// Changes delivered by hand: the headless driver's `network-change`, tests.
class ManualNetworkWatch final : public NetworkWatch {
 public:
  void notify() { changed_.emit(); }
};

}  // namespace platform
