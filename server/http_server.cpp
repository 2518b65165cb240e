/*
 * Serves HTTP on a pool of threads that share one io context. State accepts connections and gives
 * each to a Session, which loops through readHeader, onHeader, readBody, onBody and write until
 * the connection closes. The handler gets the request with a callback and may answer later from
 * any thread. A Session lives as long as a pending operation or that callback holds it, and runs
 * on its own strand, so its fields need no lock.
 */
#include "server/http_server.hpp"

#include <atomic>
#include <limits>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <thread>

namespace grade6::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Both the parser's limit on a header and the most that buffer_ may hold. The refusal in onHeader
// spells the number out in its text, so the two change together.
constexpr std::size_t kHeaderLimit = 8 * 1024;

std::int64_t millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

// Makes text fit for one field of a log line: spaces, control bytes and bytes beyond ASCII become
// %XX, and so does "%" itself, which keeps the result unambiguous. The limit is checked before
// each byte, so with a limit of 4 "abcdef" gives "abcd...", and an escape begun below the limit is
// finished.
std::string printable(std::string_view text, std::size_t limit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// An absent header and an empty one both give an empty string. onBody stores the names in lower
// case.
std::string HttpRequest::header(std::string_view name) const {
  auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

// Owned by the HttpServer. The sessions point at it: the io context is its last member, so that
// the sessions it still holds go before the rest.
struct HttpServer::State {
  Options options;
  Handler handler;
  LogLine log;
  // Counts the sessions alive: raised in accept, lowered by Session's destructor. Atomic because
  // sessions end on different threads.
  std::atomic<std::size_t> connections{0};
  std::atomic<bool> stopped{false};
  int port = 0;
  net::io_context io;
  tcp::acceptor acceptor{io};
  std::vector<std::thread> threads;

  void accept();
  // Sessions on several threads may log at once, so the function given as `log` has to bear
  // concurrent calls.
  void logLine(const std::string& line) {
    if (log) log(line);
  }
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  // The peer's address is read once, now, because a socket that has lost its connection can no
  // longer tell it.
  Session(tcp::socket socket, HttpServer::State* state)
      : stream_(std::move(socket)), state_(state) {
    beast::error_code ignored;
    auto endpoint = stream_.socket().remote_endpoint(ignored);
    peer_ = ignored ? std::string("?") : endpoint.address().to_string();
  }
  ~Session() { --state_->connections; }

  // Apart from the constructor because shared_from_this works only once a shared_ptr owns the
  // session. The dispatch moves the work onto the session's strand.
  void start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
  }

 private:
  void readHeader() {
    // A parser reads a single message, so each request gets a new one. buffer_ is kept, since it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // The path decides the body's limit once the header is in (onHeader).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    // One deadline for the wait, the header and the body together: readBody does not renew it, so
    // a body that trickles in cannot hold the connection longer.
    stream_.expires_after(state_->options.requestTime);
    started_ = std::chrono::steady_clock::now();
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->onHeader(error);
                            });
  }

  // What a refused request is called in its log line before its path is known.
  std::string unread() const { return peer_ + " - -"; }

  void onHeader(beast::error_code error) {
    if (error) {
      // A kept-alive connection that ends or idles out between requests is no refusal.
      const bool begun = buffer_.size() > 0 || parser_->got_some();
      if (error == beast::error::timeout && begun)
        state_->logLine(unread() + " cut off: the request did not arrive within " +
                        std::to_string(state_->options.requestTime.count()) + " ms");
      else if (error == http::error::header_limit)
        return refuse(400, unread(), "the header is over 8192 bytes");
      else if (begun && error != http::error::end_of_stream && error != net::error::eof &&
               error != net::error::connection_reset && error != net::error::operation_aborted)
        return refuse(400, unread(), "not HTTP: " + error.message());
      return close();
    }
    auto& header = parser_->get();
    target_ = std::string(header.target());
    method_ = std::string(header.method_string());
    std::string_view path(target_);
    path = path.substr(0, path.find('?'));
    // Without a bodyLimit function the limit is 0 and any body is refused. A declared length is
    // checked before a byte of the body is read; a chunked body declares none, and the parser's
    // own limit stops it during the read.
    const std::size_t limit = state_->options.bodyLimit ? state_->options.bodyLimit(path) : 0;
    if (parser_->content_length() && *parser_->content_length() > limit)
      return refuse(400, describe(), "the body is over " + std::to_string(limit) + " bytes");
    parser_->body_limit(limit);
    // Such a client holds its body back until told to go on. This comes after the length check, so
    // that a body too large is refused without being sent. The handler holds `go` because the text
    // must outlive the write.
    if (beast::iequals(header[http::field::expect], "100-continue")) {
      auto go = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
      net::async_write(stream_, net::buffer(*go),
                       [self = shared_from_this(), go](beast::error_code error, std::size_t) {
                         if (error) return self->close();
                         self->readBody();
                       });
      return;
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       self->onBody(error);
                     });
  }

  // The query is cut off, so its values stay out of the log.
  std::string describe() const { return peer_ + " " + printable(method_, 16) + " " + printable(target_.substr(0, target_.find('?'))); }

  void onBody(beast::error_code error) {
    if (error == http::error::body_limit)
      return refuse(400, describe(), "the body is over " +
                                          std::to_string(*parser_->get().payload_size()) +
                                          " bytes");
    if (error == beast::error::timeout) {
      state_->logLine(describe() + " cut off: the request did not arrive within " +
                      std::to_string(state_->options.requestTime.count()) + " ms");
      return close();
    }
    if (error) return close();
    // Nothing more is read until the answer is out; the answer has its own time.
    stream_.expires_never();
    auto message = parser_->release();
    keepAlive_ = message.keep_alive();
    HttpRequest request;
    request.method = method_;
    request.path = target_.substr(0, target_.find('?'));
    if (auto mark = target_.find('?'); mark != std::string::npos) request.query = target_.substr(mark + 1);
    // Lower-case names give the lookups one spelling to use. When a name occurs twice, the later
    // value replaces the earlier one.
    for (const auto& item : message) {
      std::string name(item.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers[name] = std::string(item.value());
    }
    request.body = std::move(message.body());
    request.remote = peer_;
    request.arrived = started_;
    // These headers count only when the connection comes from the configured proxy, as any other
    // client could write them itself. An empty x-real-ip, or one over 64 bytes, leaves the peer's
    // own address in place.
    if (!state_->options.proxy.empty() && peer_ == state_->options.proxy) {
      std::string real = request.header("x-real-ip");
      if (!real.empty() && real.size() <= 64) request.remote = printable(real, 64);
      request.secure = request.header("x-forwarded-proto") == "https";
    }
    const std::string line = request.remote + " " + printable(method_, 16) + " " + printable(request.path);
    auto self = shared_from_this();
    // Shared by all copies of the callback, so that only the first answer is written. A second
    // would start another write on the same stream.
    auto once = std::make_shared<std::atomic<bool>>(false);
    state_->handler(std::move(request), [self, line, once](HttpResponse response) {
      if (once->exchange(true)) return;
      // The answer may come from a thread outside the io context, so it is brought back to the
      // strand before it touches the session.
      net::dispatch(self->stream_.get_executor(),
                    [self, line, response = std::move(response)]() mutable {
                      self->write(std::move(response), line);
                    });
    });
  }

  // Answers without calling the handler. The connection is closed afterwards because the rest of
  // the request may still be unread and would be taken for the next one.
  void refuse(int status, const std::string& line, const std::string& reason) {
    HttpResponse response;
    response.status = status;
    response.body = reason + "\n";
    response.note = reason;
    response.close = true;
    write(std::move(response), line);
  }

  void write(HttpResponse response, const std::string& line) {
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    message->set(http::field::server, "grade6-server");
    message->set(http::field::content_type, response.contentType);
    // insert and not set, so that a header given several times, such as Set-Cookie, is sent each
    // time.
    for (auto& [name, value] : response.headers) message->insert(name, value);
    message->body() = std::move(response.body);
    // Kept open only if the client wishes it, the response does not forbid it and the server is
    // not stopping.
    const bool keep = keepAlive_ && !response.close && !state_->stopped;
    message->keep_alive(keep);
    // Sets Content-Length from the body, so it has to follow the body's assignment.
    message->prepare_payload();
    std::string logged = line + " " + std::to_string(response.status) + " " +
                         std::to_string(message->body().size()) + " " +
                         std::to_string(millisecondsSince(started_)) + "ms";
    if (!response.note.empty()) logged += " " + response.note;
    state_->logLine(logged);
    stream_.expires_after(state_->options.requestTime);
    // The handler holds `message` because async_write only refers to it. After a successful write
    // on a kept connection the loop starts again at readHeader.
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, keep](beast::error_code error, std::size_t) {
                        if (error || !keep) return self->close();
                        self->readHeader();
                      });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  HttpServer::State* state_;
  beast::flat_buffer buffer_{kHeaderLimit};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string peer_, target_, method_;
  bool keepAlive_ = false;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

void HttpServer::State::accept() {
  // Each socket gets a strand of its own: sessions run in parallel, but the handlers of one
  // session do not overlap.
  acceptor.async_accept(net::make_strand(io), [self = this](beast::error_code error,
                                                            tcp::socket socket) {
    if (error) {
      if (self->stopped) return;
      // Out of descriptors and the like: try again shortly rather than spin.
      auto timer = std::make_shared<net::steady_timer>(self->io, std::chrono::milliseconds(50));
      timer->async_wait([self, timer](beast::error_code) { self->accept(); });
      return;
    }
    // Counts the newcomer first and compares after. With a maximum of 2, the third connection
    // makes 3, is taken off again and closed without an answer.
    if (++self->connections > self->options.maxConnections) {
      --self->connections;
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      std::make_shared<Session>(std::move(socket), self)->start();
    }
    self->accept();
  });
}

platform::Result<std::unique_ptr<HttpServer>> HttpServer::start(Options options, Handler handler,
                                                                LogLine log) {
  // On the heap, since the threads and the sessions keep plain pointers to it that must stay valid
  // when ownership passes to the HttpServer.
  auto state = std::make_unique<State>();
  state->options = std::move(options);
  state->handler = std::move(handler);
  state->log = std::move(log);
  beast::error_code error;
  auto address = net::ip::make_address(state->options.host, error);
  if (error) return platform::Error{"--listen: " + state->options.host + " is no address"};
  if (state->options.port < 0 || state->options.port > 65535)
    return platform::Error{"--listen: " + std::to_string(state->options.port) + " is no port"};
  tcp::endpoint endpoint(address, static_cast<unsigned short>(state->options.port));
  state->acceptor.open(endpoint.protocol(), error);
  // Each step runs only if the one before succeeded, so `error` still holds the first failure when
  // it is reported.
  if (!error) state->acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (!error) state->acceptor.bind(endpoint, error);
  if (!error) state->acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error)
    return platform::Error{"cannot listen on " + state->options.host + ":" +
                           std::to_string(state->options.port) + ": " + error.message()};
  // Asked of the socket and not copied from the options, because with port 0 the system picks a
  // free one.
  state->port = state->acceptor.local_endpoint().port();
  // Must come before the threads start: run() returns at once when the io context has no work, and
  // the pending accept is that work.
  state->accept();
  for (std::size_t i = 0; i < std::max<std::size_t>(state->options.threads, 1); ++i)
    state->threads.emplace_back([s = state.get()] { s->io.run(); });
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(state)));
}

HttpServer::HttpServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::port() const {
  return state_->port;
}

std::size_t HttpServer::openConnections() const {
  return state_->connections;
}

// The exchange lets only the first call do the work, so the destructor may follow an explicit
// stop. Not to be called from the handler's own call, which runs on one of these threads: the
// thread would have to join itself.
void HttpServer::stop() {
  if (state_->stopped.exchange(true)) return;
  net::post(state_->io, [s = state_.get()] {
    beast::error_code ignored;
    s->acceptor.close(ignored);
  });
  // Does not wait for open sessions: each thread finishes the handler it is in and returns, and
  // requests not yet answered get no answer.
  state_->io.stop();
  for (auto& thread : state_->threads) thread.join();
  state_->threads.clear();
}

}  // namespace grade6::server
