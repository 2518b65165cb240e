#pragma once
// A reachability probe of one address: a HEAD request whose report comes once, on the loop
// thread. Any HTTP answer, whatever its status, means available; a refused connection, a TLS
// failure or no answer within the probe's time limit means not. Dropping the Probe stops it and
// no report comes afterwards; the report handler may drop its own Probe.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class Reachability { Available, Unavailable };

class CurlWorker;
class EventLoop;
class ProbeState;

class Probe {
 public:
  // Used by Network: sends the HEAD request of `url` with `timeLimit` to the network thread.
  static std::unique_ptr<Probe> start(EventLoop& loop, const std::shared_ptr<CurlWorker>& worker,
                                      const std::string& url, std::chrono::milliseconds timeLimit,
                                      std::function<void(Reachability)> onReport);
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool reported() const;

 private:
  explicit Probe(std::shared_ptr<ProbeState> state);
  std::shared_ptr<ProbeState> state_;
};

}  // namespace platform
