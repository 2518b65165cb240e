#pragma once
// A port of 127.0.0.1 that refuses every connection for as long as the object lives: bound,
// so no other server of a test running alongside can take it, but never listening.

#include <string>

namespace g6test {

class ClosedPort {
 public:
  ClosedPort();  // throws std::runtime_error when no port can be bound
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:PORT/path", or with the scheme given.
  std::string url(const std::string& path = "/", const std::string& scheme = "https") const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace g6test
