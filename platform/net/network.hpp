#pragma once
// The HTTP layer of the app. One network thread carries every request; each request's events
// are posted to the loop and run there, one at a time, like every other event. Calls are made
// on the loop thread. Each transfer or probe counts as work in flight on the loop
// (workStarted) from its start until its last event has been delivered or it is dropped.
// TLS is always verified: against the system's certificate store plus an extra CA file.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/event_loop.hpp"
#include "platform/net/form_field.hpp"
#include "platform/net/network_settings.hpp"
#include "platform/net/probe.hpp"
#include "platform/net/transfer.hpp"
#include "platform/net/warm_connection.hpp"
#include "platform/result.hpp"

namespace platform {

class CurlWorker;

class Network {
 public:
  static constexpr std::chrono::milliseconds kProbeTimeLimit{10'000};

  // `caFile`: a PEM file of CA certificates trusted besides the system store; empty for none.
  // `settings`: the body size and idle limits of every transfer (see NetworkSettings); a
  // probe also ends at its own time limit. Fails when the CA file cannot be read or holds no
  // certificate.
  static Result<std::unique_ptr<Network>> create(EventLoop& loop, const std::string& caFile,
                                                 NetworkSettings settings = {});
  // Stops the network thread; transfers still held then never get their final event.
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // With `range`, asks for the rest of the body only: a 206 answer's progress counts from
  // `range->from`, as if the whole body were coming.
  std::unique_ptr<Transfer> get(const std::string& url, TransferHandlers handlers,
                                std::optional<RangeRequest> range = std::nullopt);
  // A form post of URL-encoded variables; the reply body is handed over as it came.
  std::unique_ptr<Transfer> post(const std::string& url, std::vector<FormField> fields,
                                 TransferHandlers handlers);
  std::unique_ptr<Probe> probe(const std::string& url, std::function<void(Reachability)> onReport,
                               std::chrono::milliseconds timeLimit = kProbeTimeLimit);
  // Holds a connection to the server of `url` open and handshaken until the result is dropped
  // (see WarmConnection); `url` is what its opening HEAD asks for.
  std::unique_ptr<WarmConnection> warm(const std::string& url);

 private:
  Network(EventLoop& loop, std::shared_ptr<CurlWorker> worker);

  EventLoop& loop_;
  std::shared_ptr<CurlWorker> worker_;
};

}  // namespace platform
