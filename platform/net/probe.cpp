/*
 * Turns one HEAD request into a single yes-or-no report on the loop thread. Probe::start counts
 * the work and hands the request to the worker; the network thread calls finished(), which posts
 * the verdict, and deliver() passes it on. The shared state outlives the Probe while a report is
 * on its way, and done_ lets only the first of deliver() and drop() settle the work count.
 */
#include "platform/net/probe.hpp"

#include "platform/loop/event_loop.hpp"
#include "platform/net/curl_worker.hpp"

namespace platform {

// Shared by the Probe and the network thread's report; see TransferState.
class ProbeState final : public RequestEvents, public std::enable_shared_from_this<ProbeState> {
 public:
  ProbeState(EventLoop& loop, std::function<void(Reachability)> onReport)
      : loop_(loop), onReport_(std::move(onReport)) {}

  void progressed(std::uint64_t, std::uint64_t) override {}
  // Any HTTP answer, whatever its status, ends the request without an error.
  void finished(RequestOutcome outcome) override {
    Reachability reachability = outcome.error ? Reachability::Unavailable : Reachability::Available;
    // The event holds the state itself, so when the Probe is dropped before it runs, deliver()
    // still finds a live object, sees done_ set and returns.
    loop_.post([self = shared_from_this(), reachability] { self->deliver(reachability); });
  }

  void drop() {
    onReport_ = {};
    if (done_) return;
    done_ = true;
    loop_.workFinished();
    if (auto worker = worker_.lock()) worker->cancel(id_);
  }

  bool done() const { return done_; }
  void started(const std::shared_ptr<CurlWorker>& worker, std::uint64_t id) {
    worker_ = worker;
    id_ = id;
  }

 private:
  void deliver(Reachability reachability) {
    if (done_) return;
    done_ = true;
    loop_.workFinished();
    // Moved to a local first: the handler may destroy its Probe, and drop() then empties
    // onReport_, which would otherwise destroy the function while it runs.
    auto onReport = std::move(onReport_);
    onReport_ = {};
    if (onReport) onReport(reachability);
  }

  EventLoop& loop_;
  std::function<void(Reachability)> onReport_;
  bool done_ = false;
  std::weak_ptr<CurlWorker> worker_;
  std::uint64_t id_ = 0;
};

std::unique_ptr<Probe> Probe::start(EventLoop& loop, const std::shared_ptr<CurlWorker>& worker,
                                    const std::string& url, std::chrono::milliseconds timeLimit,
                                    std::function<void(Reachability)> onReport) {
  auto state = std::make_shared<ProbeState>(loop, std::move(onReport));
  HttpRequest request;
  request.method = HttpRequest::Method::Head;
  request.connection = HttpRequest::Connection::KeptForTheNext;
  request.url = url;
  request.timeout = timeLimit;
  loop.workStarted();
  state->started(worker, worker->start(std::move(request), state));
  return std::unique_ptr<Probe>(new Probe(std::move(state)));
}

Probe::Probe(std::shared_ptr<ProbeState> state) : state_(std::move(state)) {}

Probe::~Probe() {
  state_->drop();
}

bool Probe::reported() const {
  return state_->done();
}

}  // namespace platform
