#pragma once
// A client of the server's own HTTP for tests, on a plain socket, so that a test can send
// exactly the bytes it means (a body in pieces, a header that never ends, a broken request)
// and read exactly what comes back.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace g6test {

struct RawAnswer {
  int status = 0;  // 0: the connection closed without an answer
  std::map<std::string, std::string> headers;  // names in lower case; the last of a name
  std::vector<std::string> allSetCookies;      // every Set-Cookie line's value
  std::string body;
};

// Sends `request` whole and reads one answer (or to the close) within `deadline`.
RawAnswer exchange(int port, const std::string& request,
                   std::chrono::milliseconds deadline = std::chrono::seconds(20));

// A request of `method` for `path` with the body and its type.
std::string requestText(const std::string& method, const std::string& path,
                        const std::string& contentType, const std::string& body,
                        const std::string& extraHeaders = {});

// A form post of the report card's fields.
std::string reportPost(const std::string& id1, const std::string& kar1,
                       const std::string& grade1 = "grd06");

// %XX for every byte a path segment may not hold as it is.
std::string urlEncodePath(const std::string& text);

// `count` values joined by commas, each `value`.
std::string values(int count, const std::string& value = "3");

// A connected socket to 127.0.0.1:port, or -1.
int connectTo(int port);

}  // namespace g6test
