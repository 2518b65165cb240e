#pragma once
// One HTTP request in flight (a streamed GET or a form POST), seen from the loop thread. Its
// handlers run on the loop thread: any number of progress reports, then exactly one of
// completed (the whole body) or failed. An answer with an HTTP error status (4xx, 5xx) is a
// failure, and its body is never handed over. Dropping the Transfer cancels it: no handler runs
// afterwards. A handler may drop its own Transfer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/result.hpp"

#include "platform/net/response_head.hpp"
#include "platform/net/transfer_error.hpp"
#include "platform/transfer_progress.hpp"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// A body taken as it arrives rather than held whole. The calls run on a thread of the
// transfer's own, one after the other, and all of them before completed or failed runs on the
// loop thread: onHead once the answer's head is in and before its first piece (a failure
// refuses the body), onPiece for each piece in order (a failure refuses the rest and the
// transfer fails), then onEnd when the body came whole with a success status, or onCut when it will
// not be whole. Dropping the Transfer waits for the call under way and makes no further one.
struct BodyStream {
  std::function<Status(std::span<const std::uint8_t> piece)> onPiece;
  std::function<void()> onEnd;
  std::function<void()> onCut;
  std::function<Status(const ResponseHead& head)> onHead;  // not for an error status
};

struct TransferHandlers {
  std::function<void(std::uint64_t loaded, std::uint64_t total)> onProgress;  // total 0: unknown
  std::function<void(Bytes body)> onCompleted;  // with a BodyStream: an empty body
  std::function<void(const TransferError& error)> onFailed;
  std::optional<BodyStream> body;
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
