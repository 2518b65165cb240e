#include "tests/support/test_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace g6test {

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Route Route::bytes(Bytes body, std::string contentType) {
  Route route;
  route.body = std::move(body);
  route.contentType = std::move(contentType);
  return route;
}

Route Route::withStatus(int code, std::string body) {
  Route route;
  route.status = code;
  route.body = bytesOf(body);
  route.contentType = "text/plain";
  return route;
}

Route Route::dropped(Bytes body, std::size_t after) {
  Route route = bytes(std::move(body));
  route.dropAfter = after;
  return route;
}

Route Route::slow(Bytes body, std::size_t chunk, std::chrono::milliseconds delay) {
  Route route = bytes(std::move(body));
  route.chunk = chunk;
  route.delay = delay;
  return route;
}

Route Route::chunkedBytes(Bytes body) {
  Route route = bytes(std::move(body));
  route.chunked = true;
  return route;
}

Route Route::stalled(Bytes body, std::size_t after) {
  Route route = bytes(std::move(body));
  route.stallAfter = after;
  return route;
}

Route Route::redirect(std::string location, int code) {
  Route route = withStatus(code, "<html>moved</html>");
  route.location = std::move(location);
  return route;
}

Route Route::late(std::chrono::milliseconds answerAfter, Bytes body) {
  Route route = bytes(std::move(body));
  route.answerAfter = answerAfter;
  return route;
}

Route Route::ranged(Bytes body, std::string etag) {
  Route route = bytes(std::move(body));
  route.etag = std::move(etag);
  route.ranges = true;
  return route;
}

Route Route::endlessBody(int code) {
  Route route = withStatus(code, std::string(16 * 1024, 'x'));
  route.endless = true;
  return route;
}

struct TestServer::State {
  std::unique_ptr<httplib::Server> server;
  std::string scheme;
  int keepAliveSeconds = 1;
  int port = 0;
  std::thread thread;

  mutable std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
  std::map<std::string, Route> routes;
  std::vector<RecordedRequest> requests;
  int abandoned = 0;
  std::uint64_t endlessSent = 0;

  void handle(const httplib::Request& request, httplib::Response& response);
  // Closes the connection of a request on a reused connection to a closeReused route, before
  // its body is read; true when it did.
  bool closesReused(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    auto found = routes.find(request.path);
    if (found == routes.end() || !found->second.closeReused || !carried(request.remote_port))
      return false;
    requests.push_back({request.method, request.path, request.get_header_value("Content-Type"), "",
                        "", "", 0, 0, request.remote_port});
    closeConnection(request.remote_port);
    return true;
  }
  // Whether the connection from `remotePort` carried a request before; under the mutex.
  bool carried(int remotePort) const {
    return std::any_of(requests.begin(), requests.end(),
                       [&](const auto& earlier) { return earlier.remotePort == remotePort; });
  }
  // Shuts the accepted socket whose peer is 127.0.0.1:`remotePort`: the server library does
  // not hand its sockets to the handlers.
  void closeConnection(int remotePort) const {
    for (int fd = 0; fd < 4096; ++fd) {
      sockaddr_in local{}, peer{};
      socklen_t localSize = sizeof local, peerSize = sizeof peer;
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
          getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
          local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
          ntohs(peer.sin_port) != remotePort)
        continue;
      ::shutdown(fd, SHUT_RDWR);
    }
  }
  // Waits `delay`; false when the server stops meanwhile.
  bool pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    return !stopping.wait_for(lock, delay, [this] { return stopped; });
  }
};

void TestServer::State::handle(const httplib::Request& request, httplib::Response& response) {
  Route route;
  const std::string range = request.get_header_value("Range");
  const std::string ifRange = request.get_header_value("If-Range");
  // The ranges are answered here as the route says, never by the server library itself.
  const_cast<httplib::Request&>(request).ranges.clear();
  {
    std::lock_guard lock(mutex);
    auto found = routes.find(request.path);
    route = found != routes.end() ? found->second : Route::withStatus(404, "not found");
    const std::size_t whole = route.body.size();
    std::size_t from = 0;
    if (route.ranges && route.status == 200 && range.starts_with("bytes=") && range.back() == '-' &&
        (ifRange.empty() || route.ignoresIfRange || ifRange == route.etag ||
         ifRange == route.lastModified)) {
      from = std::stoul(range.substr(6, range.size() - 7));
      if (from < whole) {
        route.status = 206;
        route.body.erase(route.body.begin(), route.body.begin() + static_cast<long>(from));
        route.rangeHeader = "bytes " + std::to_string(from) + "-" + std::to_string(whole - 1) +
                            "/" + std::to_string(whole);
      }
    }
    const bool reused = carried(request.remote_port);
    requests.push_back({request.method, request.path, request.get_header_value("Content-Type"),
                        request.body, range, ifRange, route.status, route.body.size(),
                        request.remote_port});
    if (route.closeReused && reused) {
      closeConnection(request.remote_port);
      return;
    }
  }
  if (route.answerAfter.count() > 0 && !pause(route.answerAfter)) {
    response.status = 503;
    return;
  }
  response.status = route.status;
  if (!route.location.empty()) response.set_header("Location", route.location);
  if (!route.etag.empty()) response.set_header("ETag", route.etag);
  if (!route.lastModified.empty()) response.set_header("Last-Modified", route.lastModified);
  if (!route.rangeHeader.empty()) response.set_header("Content-Range", route.rangeHeader);
  if (!route.dropAfter && !route.stallAfter && route.chunk == 0 && !route.chunked &&
      !route.announcedLength && !route.endless) {
    response.set_content(std::string(route.body.begin(), route.body.end()), route.contentType);
    return;
  }
  if (route.endless) {
    response.set_chunked_content_provider(
        route.contentType,
        [this, piece = std::move(route.body)](std::size_t, httplib::DataSink& sink) {
          {
            std::lock_guard lock(mutex);
            if (stopped) return false;
          }
          if (!sink.write(reinterpret_cast<const char*>(piece.data()), piece.size())) {
            std::lock_guard lock(mutex);
            ++abandoned;
            return false;
          }
          std::lock_guard lock(mutex);
          endlessSent += piece.size();
          return true;
        });
    return;
  }
  auto body = std::make_shared<Bytes>(std::move(route.body));
  std::size_t end = std::min(route.dropAfter.value_or(body->size()), body->size());
  std::size_t stall = std::min(route.stallAfter.value_or(end), end);
  // Writes the next piece from `offset`; false ends the answer with the connection closed.
  auto provide = [this, body, end, stall, route](std::size_t offset, std::size_t length,
                                                 httplib::DataSink& sink) {
    if (offset >= stall && stall < end) {
      pause(std::chrono::hours(1));  // silent on an open connection until the server stops
      return false;
    }
    if (offset >= end) return false;  // the announced rest never comes
    std::size_t piece = std::min(length, stall - offset);
    if (route.chunk > 0) piece = std::min(piece, route.chunk);
    if (route.delay.count() > 0 && !pause(route.delay)) return false;
    if (!sink.write(reinterpret_cast<const char*>(body->data()) + offset, piece)) {
      std::lock_guard lock(mutex);
      ++abandoned;
      return false;
    }
    return true;
  };
  if (route.chunked) {
    response.set_chunked_content_provider(
        route.contentType,
        [provide, size = body->size()](std::size_t offset, httplib::DataSink& sink) {
          if (offset < size) return provide(offset, size - offset, sink);
          sink.done();
          return true;
        });
    return;
  }
  response.set_content_provider(
      static_cast<std::size_t>(route.announcedLength.value_or(body->size())), route.contentType,
      provide);
}

TestServer::TestServer(std::unique_ptr<State> state, int port) : state_(std::move(state)) {
  // A write to a connection the client has closed must fail, not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  State* s = state_.get();
  auto handler = [s](const httplib::Request& request, httplib::Response& response) {
    s->handle(request, response);
  };
  s->server->Get(".*", handler);
  // The body is read here, so a connection closed on a reused request cuts its body short.
  s->server->Post(".*", httplib::Server::HandlerWithContentReader(
                            [s](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& content) {
                              if (s->closesReused(request)) return;
                              httplib::Request whole = request;
                              content([&](const char* data, std::size_t length) {
                                whole.body.append(data, length);
                                return true;
                              });
                              s->handle(whole, response);
                            }));
  s->server->set_keep_alive_timeout(s->keepAliveSeconds);
  s->server->set_tcp_nodelay(true);
  if (port == 0) {
    s->port = s->server->bind_to_any_port("127.0.0.1");
  } else if (s->server->bind_to_port("127.0.0.1", port)) {
    s->port = port;
  }
  if (s->port <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  s->thread = std::thread([s] { s->server->listen_after_bind(); });
  // stop() before the server runs would leave it accepting for ever.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!s->server->is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::unique_ptr<TestServer> TestServer::https(const TestCertificates& certificates, int port,
                                              int keepAliveSeconds) {
  auto state = std::make_unique<State>();
  state->keepAliveSeconds = keepAliveSeconds;
  state->server = std::make_unique<httplib::SSLServer>(certificates.serverCertFile.c_str(),
                                                       certificates.serverKeyFile.c_str());
  if (!state->server->is_valid()) throw std::runtime_error("test server: bad certificate files");
  state->scheme = "https";
  return std::unique_ptr<TestServer>(new TestServer(std::move(state), port));
}

std::unique_ptr<TestServer> TestServer::http(int port) {
  auto state = std::make_unique<State>();
  state->server = std::make_unique<httplib::Server>();
  state->scheme = "http";
  return std::unique_ptr<TestServer>(new TestServer(std::move(state), port));
}

TestServer::~TestServer() {
  stop();
}

void TestServer::stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
  }
  state_->stopping.notify_all();
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

void TestServer::route(const std::string& path, Route route) {
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = std::move(route);
}

int TestServer::port() const {
  return state_->port;
}

std::string TestServer::hostPort() const {
  return "127.0.0.1:" + std::to_string(state_->port);
}

std::string TestServer::url(const std::string& path) const {
  return state_->scheme + "://" + hostPort() + path;
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

int TestServer::requestCount(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(std::count_if(state_->requests.begin(), state_->requests.end(),
                                        [&](const RecordedRequest& r) { return r.path == path; }));
}

int TestServer::connections() const {
  std::lock_guard lock(state_->mutex);
  std::set<int> ports;
  for (const auto& request : state_->requests) ports.insert(request.remotePort);
  return static_cast<int>(ports.size());
}

int TestServer::abandoned() const {
  std::lock_guard lock(state_->mutex);
  return state_->abandoned;
}

std::uint64_t TestServer::endlessBytesSent() const {
  std::lock_guard lock(state_->mutex);
  return state_->endlessSent;
}

}  // namespace g6test
