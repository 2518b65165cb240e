/*
 * Runs one request and brings its reports from the network thread to handlers on the loop thread.
 * Without a BodyStream the outcome is posted to the loop directly; with one, the pieces pass
 * through a BodyPipe to a body thread, which calls the stream's functions and posts the outcome
 * last, so the final handler follows them. deliverFinal() and drop() both belong to the loop
 * thread, and done_ lets only the first of them give back the loop's work count.
 */
#include "platform/net/transfer.hpp"

#include <atomic>
#include <thread>

#include "platform/loop/event_loop.hpp"
#include "platform/net/body_pipe.hpp"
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
    // If 100 and then 200 bytes are reported before the loop reaches the event, the second call
    // finds the flag set and posts nothing, and the one event reads 200.
    if (!progressPosted_.exchange(true))
      loop_.post([self = shared_from_this()] { self->deliverProgress(); });
  }
  void finished(RequestOutcome outcome) override {
    if (pipe) {
      pipe->end(std::move(outcome));  // the body thread posts the final event
      return;
    }
    postFinal(std::move(outcome));
  }

  // Loop thread.
  void drop() {
    // The order matters: closing the pipe lets the body thread's loop end, the join waits for it,
    // and only then may handlers_ be emptied, since takeBody() works on a reference into it.
    if (pipe) pipe->close();
    if (bodyThread_.joinable()) bodyThread_.join();
    handlers_ = {};
    if (done_) return;
    done_ = true;
    loop_.workFinished();
    if (auto worker = worker_.lock()) worker->cancel(id_);
  }

  // A streamed body: the pipe it comes through, and the thread that takes it.
  std::shared_ptr<BodyPipe> pipe;
  void startBody() {
    bodyThread_ = std::thread([self = shared_from_this()] { self->takeBody(); });
  }
  void resume() {
    if (auto worker = worker_.lock()) worker->resume(id_);
  }

  std::shared_ptr<TransferProgress> progress = std::make_shared<TransferProgress>();
  ~TransferState() override {
    // A std::thread destroyed while joinable ends the program, and a thread cannot join itself.
    if (bodyThread_.joinable()) bodyThread_.detach();  // only when the body thread ends last
  }
  bool done() const { return done_; }
  void started(const std::shared_ptr<CurlWorker>& worker, std::uint64_t id) {
    worker_ = worker;
    id_ = id;
  }

 private:
  void deliverProgress() {
    // Cleared before the figures are read: a report that arrives in between then posts a new
    // event, where the other order could lose the last figures.
    progressPosted_ = false;
    if (done_) return;
    std::uint64_t loaded = wireLoaded_, total = wireTotal_;
    if (loaded == progress->loaded && total == progress->total) return;
    progress->loaded = loaded;
    progress->total = total;
    // Called through a copy, because the handler may drop its Transfer and drop() empties
    // handlers_.
    if (auto onProgress = handlers_.onProgress) onProgress(loaded, total);
  }

  void postFinal(RequestOutcome outcome) {
    loop_.post([self = shared_from_this(), outcome = std::move(outcome)]() mutable {
      self->deliverFinal(std::move(outcome));
    });
  }

  // Body thread.
  void takeBody() {
    BodyStream& body = *handlers_.body;
    bool refused = false, headTaken = false;
    auto takeHead = [&](const std::optional<ResponseHead>& head) {
      headTaken = true;
      return !body.onHead || !head || body.onHead(*head).ok();
    };
    while (auto piece = pipe->take()) {
      // The head is offered once, ahead of the first piece, and a refused head keeps that piece
      // from onPiece.
      if ((headTaken || takeHead(pipe->head())) && (!body.onPiece || body.onPiece(*piece)))
        continue;
      pipe->refuse();
      refused = true;
      break;
    }
    std::optional<RequestOutcome> outcome = pipe->outcome();
    if (!outcome) return;  // dropped
    // An answer of no body has its head told at its end.
    if (!refused && !headTaken && !outcome->error && outcome->httpStatus < 400 &&
        !takeHead(outcome->head))
      refused = true;
    // A 404 that arrived without a transfer error is not whole either, so onCut runs;
    // deliverFinal() makes the error for it.
    const bool whole = !refused && !outcome->error && outcome->httpStatus < 400;
    if (whole && body.onEnd) body.onEnd();
    if (!whole && body.onCut) body.onCut();
    if (refused && !outcome->error)
      outcome->error = TransferError{TransferErrorKind::Other, "the body was refused"};
    postFinal(std::move(*outcome));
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
    // A streamed outcome hands over no body, so its count comes from the wire figures. With 5000
    // bytes loaded and a total of 0 (unknown), the total is then raised to 5000.
    progress->loaded =
        pipe ? std::max<std::uint64_t>(progress->loaded, wireLoaded_) : outcome.body.size();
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
  std::thread bodyThread_;
};

std::unique_ptr<Transfer> Transfer::start(EventLoop& loop,
                                          const std::shared_ptr<CurlWorker>& worker,
                                          HttpRequest request, TransferHandlers handlers) {
  const bool streamed = handlers.body.has_value();
  auto state = std::make_shared<TransferState>(loop, std::move(handlers));
  if (streamed) {
    // Weak, because the state owns the pipe and the pipe holds this callback: a shared pointer
    // would keep both alive for ever.
    std::weak_ptr<TransferState> weak = state;
    state->pipe = std::make_shared<BodyPipe>([weak] {
      if (auto alive = weak.lock()) alive->resume();
    });
    request.pipe = state->pipe;
  }
  loop.workStarted();
  state->started(worker, worker->start(std::move(request), state));
  // Begun after started(), so that worker_ and id_ are set before a piece is taken and resume()
  // needs them.
  if (streamed) state->startBody();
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
