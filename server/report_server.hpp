#pragma once
// grade6-server as a whole: its database, the queue of posts on their way to the disk, and the
// HTTP listener with its routes. start() returns once it listens.

#include <chrono>
#include <memory>
#include <string>

#include "server/database.hpp"
#include "server/http_server.hpp"

namespace grade6::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string database = "grade6-server.sqlite";  // a file, or a postgresql:// URL
  std::size_t threads = 0;  // 0: one per usable core, at most 8
  double postsPerMinute = 120;  // per address; 0: no limit
  std::chrono::milliseconds requestTime{10000};
  std::string proxy;  // the address of a proxy in front whose X-Real-IP is believed
  std::size_t maxConnections = 1024;  // open at once; past it, a new one is closed at once
};

class ReportServer {
 public:
  static platform::Result<std::unique_ptr<ReportServer>> start(const ServerOptions& options,
                                                               LogLine log);
  ~ReportServer();

  int port() const;
  std::size_t openConnections() const;
  Database& database();
  // Stops taking requests and commits every post already taken. Also done at destruction.
  void stop();

  struct Parts;

 private:
  explicit ReportServer(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace grade6::server
