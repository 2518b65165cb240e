/*
 * Sends a request as exact bytes to the local server and splits what comes back into status,
 * headers and body. A test builds its text from the inside out, with values for the report,
 * reportPost for the form and requestText for the whole request, and hands it to exchange. That
 * opens a new connection through connectTo for each request and parses all the bytes so far after
 * each read, until the answer is whole. Failures aren't thrown or reported: a status of 0 means
 * that no whole header came back.
 */
#include "tests/server/raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

#include "server/form_fields.hpp"

namespace g6test {

// The caller owns the descriptor and has to close it. The close-on-exec flag keeps it out of any
// program the test starts. If no socket can be made, connect fails on the bad descriptor and the
// result is -1 all the same.
int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

RawAnswer parse(const std::string& text) {
  RawAnswer answer;
  std::size_t end = text.find("\r\n\r\n");
  // Until the empty line that ends the header has arrived, the answer stays blank with status 0,
  // so this can be called on a half-received text.
  if (text.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
  // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
  answer.status = std::stoi(text.substr(9, 3));
  std::size_t at = text.find("\r\n") + 2;
  while (at < end) {
    std::size_t next = text.find("\r\n", at);
    std::string line = text.substr(at, next - at);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      // tolower is undefined for a negative char, hence the cast to unsigned char.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // A repeated header overwrites the one before it, which is why the cookies are also gathered
      // in a list.
      answer.headers[name] = value;
      if (name == "set-cookie") answer.allSetCookies.push_back(value);
    }
    at = next + 2;
  }
  answer.body = text.substr(end + 4);
  return answer;
}

}  // namespace

RawAnswer exchange(int port, const std::string& request, std::chrono::milliseconds deadline) {
  int fd = connectTo(port);
  if (fd < 0) return {};
  std::size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would end
    // the test program.
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    // A failed send doesn't end the exchange, as the server may have answered and closed before
    // reading the whole body.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string text;
  const auto until = std::chrono::steady_clock::now() + deadline;
  char buffer[8192];
  while (std::chrono::steady_clock::now() < until) {
    pollfd wait{fd, POLLIN, 0};
    // Waiting in steps of 50 ms lets the loop look at the deadline even when nothing arrives.
    if (::poll(&wait, 1, 50) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    RawAnswer answer = parse(text);
    auto length = answer.headers.find("content-length");
    // An answer without Content-Length is read until the server closes or the deadline passes.
    if (answer.status && length != answer.headers.end() &&
        answer.body.size() >= std::stoul(length->second))
      break;
  }
  ::close(fd);
  return parse(text);
}

std::string requestText(const std::string& method, const std::string& path,
                        const std::string& contentType, const std::string& body,
                        const std::string& extraHeaders) {
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!contentType.empty()) text += "Content-Type: " + contentType + "\r\n";
  // A POST with no body still says Content-Length: 0, while a plain GET leaves the header out.
  if (method != "GET" || !body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // The extra headers are put in as they are, so each must end with its own CRLF.
  return text + extraHeaders + "\r\n" + body;
}

std::string reportPost(const std::string& id1, const std::string& kar1,
                       const std::string& grade1) {
  using grade6::server::urlEncode;
  return "id1=" + urlEncode(id1) + "&kar1=" + urlEncode(kar1) + "&grade1=" + urlEncode(grade1);
}

std::string urlEncodePath(const std::string& text) {
  return grade6::server::urlEncode(text);
}

std::string values(int count, const std::string& value) {
  std::string text;
  // With values of one character, value i stands at index 2 * i of the text, which tests use to
  // change a single one.
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + value;
  return text;
}

}  // namespace g6test
