#pragma once
// A connection to one server held open and handshaken (TCP and TLS) while the app expects to
// send a request there soon, so that the request goes out at once rather than after two round
// trips. Holding it opens it, by a HEAD of the address given; requests to the same server
// (scheme, host and port) then go out on it and leave it open after their answers. It closes
// when the hold is dropped (once nothing is in flight on it), a quiet while after the last
// request there ended (NetworkSettings::warmConnectionLife), or at renew(). A connection the
// server closed meanwhile costs the next request there one fresh connection, never a failure.
// Nothing is reported to the loop and nothing counts as work in flight. Loop thread only.

#include <cstdint>
#include <memory>

namespace platform {

class CurlWorker;

class WarmConnection {
 public:
  // Used by Network.
  WarmConnection(std::weak_ptr<CurlWorker> worker, std::uint64_t id);
  ~WarmConnection();
  WarmConnection(const WarmConnection&) = delete;
  WarmConnection& operator=(const WarmConnection&) = delete;

  // The network changed: what is open goes, and a fresh connection is opened in its place.
  void renew();

 private:
  std::weak_ptr<CurlWorker> worker_;
  std::uint64_t id_;
};

}  // namespace platform
