#pragma once
// The local servers of a development run: a content folder over HTTPS (lesson archives, packs,
// the portal's banners and pages, and "/" for the reachability probe), and the report server
// over plain HTTP that accepts the report-card post. Both run on threads of their own from
// start() until stop() or destruction.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/result.hpp"

namespace grade6::tools {

class DevServer {
 public:
  struct Options {
    std::filesystem::path contentRoot;
    std::filesystem::path certFile;  // PEM, for the HTTPS server
    std::filesystem::path keyFile;
    std::string host = "127.0.0.1";
    int contentPort = 8443;  // 0 takes a free port
    int reportPort = 8080;
    // An SQLite file that keeps every report post; empty: posts are only logged.
    std::filesystem::path reportStore;
  };
  // One line per request and per report post ("report #ROW: id1=... kar1=... grade1=..." when
  // the posts are stored, "report: ..." otherwise); called from the servers' threads, never two
  // calls at once.
  using Log = std::function<void(const std::string& line)>;

  static platform::Result<std::unique_ptr<DevServer>> start(Options options, Log log);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  int contentPort() const;
  int reportPort() const;

  // Stops accepting and waits for both servers to end; answers under way are cut.
  void stop();

 private:
  struct Servers;
  explicit DevServer(std::unique_ptr<Servers> servers);
  std::unique_ptr<Servers> servers_;
};

}  // namespace grade6::tools
