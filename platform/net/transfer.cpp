#include "platform/net/transfer.hpp"

#include <atomic>

#include "platform/loop/event_loop.hpp"
#include "platform/net/curl_worker.hpp"

namespace platform {

// Shared by the Transfer on the loop thread and the network thread's reports; the posted
// events keep it alive after the Transfer is gone, and then do nothing.
class TransferState final : public RequestEvents,
                            public std::enable_shared_from_this<TransferState> {
 public:
  TransferState(EventLoop& loop, TransferHandlers handlers)
      : loop_(loop), handlers_(std::move(handlers)) {}

  // Network thread. Progress is coalesced: one event waits on the loop at most, and it
  // reads the latest figures when it runs.
  void progressed(std::uint64_t loaded, std::uint64_t total) override {
    wireLoaded_ = loaded;
    wireTotal_ = total;
    if (!progressPosted_.exchange(true))
      loop_.post([self = shared_from_this()] { self->deliverProgress(); });
  }
  void finished(RequestOutcome outcome) override {
    loop_.post([self = shared_from_this(), outcome = std::move(outcome)]() mutable {
      self->deliverFinal(std::move(outcome));
    });
  }

  // Loop thread.
  void drop() {
    handlers_ = {};
    if (done_) return;
    done_ = true;
    loop_.workFinished();
    if (auto worker = worker_.lock()) worker->cancel(id_);
  }

  std::shared_ptr<TransferProgress> progress = std::make_shared<TransferProgress>();
  bool done() const { return done_; }
  void started(const std::shared_ptr<CurlWorker>& worker, std::uint64_t id) {
    worker_ = worker;
    id_ = id;
  }

 private:
  void deliverProgress() {
    progressPosted_ = false;
    if (done_) return;
    std::uint64_t loaded = wireLoaded_, total = wireTotal_;
    if (loaded == progress->loaded && total == progress->total) return;
    progress->loaded = loaded;
    progress->total = total;
    if (auto onProgress = handlers_.onProgress) onProgress(loaded, total);
  }

  void deliverFinal(RequestOutcome outcome) {
    if (done_) return;
    done_ = true;
    loop_.workFinished();
    TransferHandlers handlers = std::move(handlers_);
    handlers_ = {};
    if (!outcome.error && outcome.httpStatus >= 400)
      outcome.error =
          TransferError{TransferErrorKind::HttpStatus, "HTTP " + std::to_string(outcome.httpStatus),
                        outcome.httpStatus};
    if (outcome.error) {
      if (handlers.onFailed) handlers.onFailed(*outcome.error);
      return;
    }
    progress->loaded = outcome.body.size();
    if (progress->total < progress->loaded) progress->total = progress->loaded;
    if (handlers.onCompleted) handlers.onCompleted(std::move(outcome.body));
  }

  EventLoop& loop_;
  TransferHandlers handlers_;
  bool done_ = false;
  std::weak_ptr<CurlWorker> worker_;
  std::uint64_t id_ = 0;
  std::atomic<std::uint64_t> wireLoaded_{0};
  std::atomic<std::uint64_t> wireTotal_{0};
  std::atomic<bool> progressPosted_{false};
};

std::unique_ptr<Transfer> Transfer::start(EventLoop& loop,
                                          const std::shared_ptr<CurlWorker>& worker,
                                          HttpRequest request, TransferHandlers handlers) {
  auto state = std::make_shared<TransferState>(loop, std::move(handlers));
  loop.workStarted();
  state->started(worker, worker->start(std::move(request), state));
  return std::unique_ptr<Transfer>(new Transfer(std::move(state)));
}

Transfer::Transfer(std::shared_ptr<TransferState> state) : state_(std::move(state)) {}

Transfer::~Transfer() {
  state_->drop();
}

std::shared_ptr<const TransferProgress> Transfer::progress() const {
  return state_->progress;
}

bool Transfer::finished() const {
  return state_->done();
}

}  // namespace platform
