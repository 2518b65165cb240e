#include "platform/net/network.hpp"

#include "platform/net/curl_worker.hpp"
#include "platform/net/request.hpp"

namespace platform {

Result<std::unique_ptr<Network>> Network::create(EventLoop& loop, const std::string& caFile,
                                                 NetworkSettings settings) {
  auto worker = CurlWorker::create(caFile, settings);
  if (!worker) return Error{worker.error()};
  return std::unique_ptr<Network>(new Network(loop, std::move(*worker)));
}

Network::Network(EventLoop& loop, std::shared_ptr<CurlWorker> worker)
    : loop_(loop), worker_(std::move(worker)) {}

Network::~Network() = default;

std::unique_ptr<Transfer> Network::get(const std::string& url, TransferHandlers handlers,
                                       std::optional<RangeRequest> range) {
  HttpRequest request;
  request.method = HttpRequest::Method::Get;
  request.url = url;
  request.range = std::move(range);
  return Transfer::start(loop_, worker_, std::move(request), std::move(handlers));
}

std::unique_ptr<Transfer> Network::post(const std::string& url, std::vector<FormField> fields,
                                        TransferHandlers handlers) {
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = url;
  request.form = std::move(fields);
  return Transfer::start(loop_, worker_, std::move(request), std::move(handlers));
}

std::unique_ptr<Probe> Network::probe(const std::string& url,
                                      std::function<void(Reachability)> onReport,
                                      std::chrono::milliseconds timeLimit) {
  return Probe::start(loop_, worker_, url, timeLimit, std::move(onReport));
}

std::unique_ptr<WarmConnection> Network::warm(const std::string& url) {
  return std::make_unique<WarmConnection>(worker_, worker_->hold(url));
}

}  // namespace platform
