#pragma once
// A browser's part for tests of the teachers' pages: it keeps the cookies it is given, follows
// nothing by itself, and finds the token of the last page's form.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/server/raw_http.hpp"

namespace g6test {

class Browser {
 public:
  explicit Browser(int port) : port_(port) {}

  RawAnswer get(const std::string& path);
  // A form post; the last page's token is added as "csrf" unless `withToken` is false.
  RawAnswer post(const std::string& path, std::vector<std::pair<std::string, std::string>> fields,
                 bool withToken = true);
  // A file's form (multipart/form-data) with the token.
  RawAnswer upload(const std::string& path, const std::string& field, const std::string& file,
                   bool withToken = true);
  // Signs in through the sign-in page; the status of the answer to the form.
  int signIn(const std::string& name, const std::string& password);

  const std::string& token() const { return token_; }
  void setToken(std::string token) { token_ = std::move(token); }
  std::map<std::string, std::string>& cookies() { return cookies_; }
  // The Set-Cookie lines of the last answer.
  const std::vector<std::string>& setCookies() const { return setCookies_; }
  void setHeaders(std::string headers) { extraHeaders_ = std::move(headers); }

 private:
  RawAnswer send(const std::string& request);
  std::string cookieHeader() const;

  int port_;
  std::map<std::string, std::string> cookies_;
  std::vector<std::string> setCookies_;
  std::string token_;
  std::string extraHeaders_;
};

}  // namespace g6test
