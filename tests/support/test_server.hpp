#pragma once
// A real HTTP(S) server on 127.0.0.1 at a free port, for tests. Each path answers as scripted
// with route(); a path without a route answers 404. Every request is recorded. Runs on threads
// of its own until stop() or destruction.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_certificates.hpp"

namespace g6test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text);

struct Route {
  int status = 200;
  Bytes body;
  std::string contentType = "application/octet-stream";
  // Closes the connection once this many bytes of the body are sent (the length header
  // announces the whole body).
  std::optional<std::size_t> dropAfter;
  // Sends this many bytes of the body, then nothing more on the open connection until the
  // server stops.
  std::optional<std::size_t> stallAfter;
  // Announces this length instead of the body's own; the connection closes after the body.
  std::optional<std::uint64_t> announcedLength;
  // Sends the body in chunked encoding, without announcing its length.
  bool chunked = false;
  // Sent as the Location header (with a 3xx status).
  std::string location;
  // Sends the body in pieces of `chunk` bytes, waiting `delay` before each.
  std::size_t chunk = 0;
  std::chrono::milliseconds delay{0};
  // Holds the whole answer, headers included, for this long.
  std::chrono::milliseconds answerAfter{0};
  // Sends the body over and over in chunked encoding, never ending, until the client goes
  // away or the server stops.
  bool endless = false;
  // Sent as the ETag and Last-Modified headers when set.
  std::string etag;
  std::string lastModified;
  // Answers "Range: bytes=N-" with 206 and the body from N on (the other fields then apply to
  // that rest), unless an If-Range names neither the ETag nor the Last-Modified: then 200 and
  // the whole body. Without it a Range is ignored.
  bool ranges = false;
  // With `ranges`: a Range is answered whatever the If-Range names, as a server or cache does
  // that does not know If-Range.
  bool ignoresIfRange = false;
  std::string rangeHeader;  // set by the server for a 206
  // A request arriving on a connection that already carried one is answered by closing that
  // connection with nothing sent, as a server does that closed it while idle just as the
  // request went out.
  bool closeReused = false;

  static Route bytes(Bytes body, std::string contentType = "application/octet-stream");
  static Route withStatus(int code, std::string body = "");
  static Route dropped(Bytes body, std::size_t after);
  static Route slow(Bytes body, std::size_t chunk, std::chrono::milliseconds delay);
  static Route chunkedBytes(Bytes body);
  static Route stalled(Bytes body, std::size_t after);
  static Route redirect(std::string location, int code = 302);
  static Route late(std::chrono::milliseconds answerAfter, Bytes body = {});
  static Route endlessBody(int code);
  // The body with an ETag, answering ranges.
  static Route ranged(Bytes body, std::string etag);
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string contentType;
  std::string body;
  std::string range;    // the Range header, if any
  std::string ifRange;  // the If-Range header, if any
  int status = 0;
  std::size_t answerBytes = 0;  // of the body answered: all of it, or the rest from the range
  int remotePort = 0;           // tells the connection apart
};

class TestServer {
 public:
  // Port 0 takes a free port; a given port lets a test bring a stopped server back.
  // `keepAliveSeconds`: how long an idle connection stays open before the server closes it.
  static std::unique_ptr<TestServer> https(const TestCertificates& certificates, int port = 0,
                                           int keepAliveSeconds = 1);
  static std::unique_ptr<TestServer> http(int port = 0);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void route(const std::string& path, Route route);

  int port() const;
  std::string hostPort() const;                          // "127.0.0.1:PORT"
  std::string url(const std::string& path = "/") const;  // "https://127.0.0.1:PORT/path"

  std::vector<RecordedRequest> requests() const;
  int requestCount(const std::string& path) const;
  // Connections that carried a request (each one TLS handshake on an HTTPS server).
  int connections() const;
  // Bodies the server could not finish because the client went away.
  int abandoned() const;
  // Bytes of endless bodies the server has written to its connections so far.
  std::uint64_t endlessBytesSent() const;

  // Stops listening and ends every answer in progress; the port then refuses connections.
  void stop();

 private:
  struct State;
  TestServer(std::unique_ptr<State> state, int port);
  std::unique_ptr<State> state_;
};

}  // namespace g6test
