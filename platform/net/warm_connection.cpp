#include "platform/net/warm_connection.hpp"

#include "platform/net/curl_worker.hpp"

namespace platform {

WarmConnection::WarmConnection(std::weak_ptr<CurlWorker> worker, std::uint64_t id)
    : worker_(std::move(worker)), id_(id) {}

WarmConnection::~WarmConnection() {
  if (auto worker = worker_.lock()) worker->release(id_);
}

void WarmConnection::renew() {
  if (auto worker = worker_.lock()) worker->renew(id_);
}

}  // namespace platform
