#pragma once
// One HTTP request in flight (a streamed GET or a form POST), seen from the loop thread. Its
// handlers run on the loop thread: any number of progress reports, then exactly one of
// completed (the whole body) or failed. An answer with an HTTP error status (4xx, 5xx) is a
// failure, and its body is never handed over. Dropping the Transfer cancels it: no handler runs
// afterwards. A handler may drop its own Transfer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/net/transfer_error.hpp"
#include "platform/transfer_progress.hpp"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

struct TransferHandlers {
  std::function<void(std::uint64_t loaded, std::uint64_t total)> onProgress;  // total 0: unknown
  std::function<void(Bytes body)> onCompleted;
  std::function<void(const TransferError& error)> onFailed;
};

class CurlWorker;
class EventLoop;
struct HttpRequest;
class TransferState;

class Transfer {
 public:
  // Used by Network: hands `request` to the network thread.
  static std::unique_ptr<Transfer> start(EventLoop& loop, const std::shared_ptr<CurlWorker>& worker,
                                         HttpRequest request, TransferHandlers handlers);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Bytes received so far and the announced total, updated before each progress handler runs.
  std::shared_ptr<const TransferProgress> progress() const;
  // True once the completion or failure has been delivered.
  bool finished() const;

 private:
  explicit Transfer(std::shared_ptr<TransferState> state);
  std::shared_ptr<TransferState> state_;
};

}  // namespace platform
