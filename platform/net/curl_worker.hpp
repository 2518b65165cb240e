#pragma once
// Internal to platform/net: the network thread. It runs libcurl's multi interface over every
// request in flight and reports through each request's RequestEvents on that thread. start()
// and cancel() may be called from any thread; they wake the network thread. A request may
// still report while its cancel is on the way: the loop side ignores what comes after a drop.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/network_settings.hpp"
#include "platform/net/request.hpp"
#include "platform/result.hpp"

namespace platform {

class CurlWorker {
 public:
  // `caFile`: PEM certificates trusted besides the system store; empty for none.
  static Result<std::unique_ptr<CurlWorker>> create(const std::string& caFile,
                                                    NetworkSettings settings);
  ~CurlWorker();
  CurlWorker(const CurlWorker&) = delete;
  CurlWorker& operator=(const CurlWorker&) = delete;

  std::uint64_t start(HttpRequest request, std::shared_ptr<RequestEvents> events);
  void cancel(std::uint64_t id);
  // A transfer paused because its body pipe was full goes on.
  void resume(std::uint64_t id);

  // A connection to the server of `url` held open (see WarmConnection): hold() opens it with a
  // HEAD of `url`, release() lets it close, renew() closes it and opens a fresh one.
  std::uint64_t hold(const std::string& url);
  void release(std::uint64_t hold);
  void renew(std::uint64_t hold);

 private:
  struct Impl;
  explicit CurlWorker(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
