#include "tests/server/browser.hpp"

#include <regex>

#include "server/form_fields.hpp"

namespace g6test {

std::string Browser::cookieHeader() const {
  if (cookies_.empty()) return {};
  std::string header = "Cookie: ";
  bool first = true;
  for (const auto& [name, value] : cookies_) {
    header += (first ? "" : "; ") + name + "=" + value;
    first = false;
  }
  return header + "\r\n";
}

RawAnswer Browser::send(const std::string& request) {
  RawAnswer answer = exchange(port_, request);
  setCookies_.clear();
  // The raw client keeps one header of a name; the server sends each cookie on a line of its
  // own, which the answer's text still holds.
  for (const auto& line : answer.allSetCookies) {
    setCookies_.push_back(line);
    std::size_t equals = line.find('='), end = line.find(';');
    std::string name = line.substr(0, equals), value = line.substr(equals + 1, end - equals - 1);
    if (value.empty() || line.find("Max-Age=0") != std::string::npos) cookies_.erase(name);
    else cookies_[name] = value;
  }
  static const std::regex field("name=\"csrf\" value=\"([0-9a-f]+)\"");
  std::smatch match;
  if (std::regex_search(answer.body, match, field)) token_ = match[1];
  return answer;
}

RawAnswer Browser::get(const std::string& path) {
  return send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
              cookieHeader() + extraHeaders_ + "\r\n");
}

RawAnswer Browser::post(const std::string& path,
                        std::vector<std::pair<std::string, std::string>> fields, bool withToken) {
  if (withToken) fields.emplace_back("csrf", token_);
  std::string body;
  for (const auto& [name, value] : fields)
    body += (body.empty() ? "" : "&") + grade6::server::urlEncode(name) + "=" +
            grade6::server::urlEncode(value);
  return send(requestText("POST", path, "application/x-www-form-urlencoded", body,
                          cookieHeader() + extraHeaders_));
}

RawAnswer Browser::upload(const std::string& path, const std::string& fieldName,
                          const std::string& file, bool withToken) {
  const std::string boundary = "----g6test7MA4YWxkTrZu0gW";
  std::string body;
  if (withToken)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\n" + token_ + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fieldName +
          "\"; filename=\"roster.csv\"\r\nContent-Type: text/csv\r\n\r\n" + file + "\r\n--" +
          boundary + "--\r\n";
  return send(requestText("POST", path, "multipart/form-data; boundary=" + boundary, body,
                          cookieHeader() + extraHeaders_));
}

int Browser::signIn(const std::string& name, const std::string& password) {
  get("/signin");
  return post("/signin", {{"name", name}, {"password", password}}).status;
}

}  // namespace g6test
