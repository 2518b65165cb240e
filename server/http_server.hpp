#pragma once
// The server's HTTP/1.1 listener. Every input is bounded: a request's header and body must
// both have arrived within the request time (a client that sends too slowly is cut off, with a
// log line), the header is at most 8 KiB, the body at most what its path allows, and at most
// so many connections are open at once. Handlers run on the listener's threads and answer
// through `Reply`, at once or later from any thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace grade6::server {

struct HttpRequest {
  std::string method;  // "POST"
  std::string path;    // the target before "?", as sent
  std::string query;   // after "?", as sent
  std::map<std::string, std::string, std::less<>> headers;  // names in lower case
  std::string body;
  std::string remote;  // the client's address; behind the trusted proxy, the one it names
  bool secure = false;  // it came over HTTPS, as the trusted proxy says
  std::chrono::steady_clock::time_point arrived;

  // The header's value; empty when absent.
  std::string header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Said after the request in its log line: why it was refused. Never a secret.
  std::string note;
  bool close = false;  // close the connection after this answer
};

using Reply = std::function<void(HttpResponse)>;
using Handler = std::function<void(HttpRequest&&, Reply)>;
using LogLine = std::function<void(const std::string& line)>;

class HttpServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::size_t threads = 2;
    // A request's header and body must arrive within this; a kept-alive connection waits as
    // long for its next request.
    std::chrono::milliseconds requestTime{10000};
    std::size_t maxConnections = 1024;
    // The address of a proxy in front (nginx) whose X-Real-IP and X-Forwarded-Proto are
    // believed; empty: none is.
    std::string proxy;
    // The largest body a path takes.
    std::function<std::size_t(std::string_view path)> bodyLimit;
  };

  static platform::Result<std::unique_ptr<HttpServer>> start(Options options, Handler handler,
                                                             LogLine log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;
  // The connections open now, each held by a request being read or answered or by a client
  // keeping its connection.
  std::size_t openConnections() const;
  // Stops accepting and waits for the threads; a reply given after this goes nowhere. The
  // connections end with the server.
  void stop();

  struct State;

 private:
  explicit HttpServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// What a log line shows of a text that came from a client: printable ASCII, the rest as %XX,
// at most `limit` bytes.
std::string printable(std::string_view text, std::size_t limit = 200);

}  // namespace grade6::server
