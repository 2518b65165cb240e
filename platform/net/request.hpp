#pragma once
// Internal to platform/net: what the loop side hands the network thread for one request, and
// how the network thread reports back. Report calls arrive on the network thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/form_field.hpp"
#include "platform/net/response_head.hpp"
#include "platform/net/transfer_error.hpp"

namespace platform {

using Bytes = std::vector<std::uint8_t>;
class BodyPipe;

struct HttpRequest {
  enum class Method { Get, Post, Head };
  // Closed: the connection ends with the answer. KeptForTheNext: it stays open, idle, for
  // NetworkSettings::keptConnectionLife, so the request that follows (a lesson's GET after its
  // probe) goes out on it without a second TLS handshake.
  enum class Connection { Closed, KeptForTheNext };
  Method method = Method::Get;
  Connection connection = Connection::Closed;
  std::string url;
  std::vector<FormField> form;           // Post: sent URL-encoded
  std::chrono::milliseconds timeout{0};  // 0: none
  std::optional<RangeRequest> range;     // Get: the rest of a body only
  // Set: the body goes through the pipe as it arrives instead of into RequestOutcome::body.
  std::shared_ptr<BodyPipe> pipe;
};

struct RequestOutcome {
  std::optional<TransferError> error;  // set when no HTTP answer arrived whole
  long httpStatus = 0;
  Bytes body;  // empty for an error status: such a body is never read
  ResponseHead head;
};

class RequestEvents {
 public:
  virtual ~RequestEvents() = default;
  virtual void progressed(std::uint64_t loaded, std::uint64_t total) = 0;
  // The last report of a request.
  virtual void finished(RequestOutcome outcome) = 0;
};

}  // namespace platform
