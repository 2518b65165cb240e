#include "server/multipart.hpp"

#include <algorithm>
#include <cctype>

namespace grade6::server {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The value of `key` in a header's parameters (name="file"; filename="a.csv"), unquoted.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  const std::string low = lower(header);
  std::size_t at = 0;
  while ((at = low.find(key, at)) != std::string::npos) {
    const bool starts = at == 0 || low[at - 1] == ';' || low[at - 1] == ' ';
    std::size_t after = at + key.size();
    if (starts && after < low.size() && low[after] == '=') {
      std::string_view rest = header.substr(after + 1);
      if (!rest.empty() && rest.front() == '"') {
        std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(rest.substr(1, close - 1));
      }
      return std::string(rest.substr(0, rest.find(';')));
    }
    at = after;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  if (lower(type) != "multipart/form-data") return std::nullopt;
  auto boundary = parameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
  return boundary;
}

platform::Result<std::vector<FormPart>> readMultipart(std::string_view body,
                                                      std::string_view boundary,
                                                      std::size_t maxParts) {
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<FormPart> parts;
  std::size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return platform::Error{"no part"};
  for (;;) {
    at += delimiter.size();
    if (body.substr(at, 2) == "--") return parts;
    if (body.substr(at, 2) != "\r\n") return platform::Error{"a broken boundary"};
    at += 2;
    std::size_t headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) return platform::Error{"a part without its headers' end"};
    std::string_view headers = body.substr(at, headersEnd - at);
    std::size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string_view::npos) return platform::Error{"a part without its end"};
    if (parts.size() >= maxParts) return platform::Error{"too many parts"};
    FormPart part;
    std::size_t line = 0;
    while (line <= headers.size()) {
      std::size_t end = headers.find("\r\n", line);
      std::string_view header = headers.substr(line, end == std::string_view::npos ? std::string_view::npos : end - line);
      if (lower(header.substr(0, header.find(':'))) == "content-disposition") {
        part.name = parameter(header, "name").value_or("");
        part.filename = parameter(header, "filename");
      }
      if (end == std::string_view::npos) break;
      line = end + 2;
    }
    part.content = std::string(body.substr(headersEnd + 4, next - headersEnd - 4));
    parts.push_back(std::move(part));
    at = next + 2;
  }
}

}  // namespace grade6::server
