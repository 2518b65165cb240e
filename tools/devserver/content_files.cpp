/*
 * Turns a decoded request path into a regular file below a root folder and picks the media type to
 * send it with. The constructor resolves the links in the root once, and resolve() does the same
 * for the requested file, so that two real paths are compared. contentType() stands apart from
 * this and goes by the extension or, without one, by how the content begins.
 */
#include "tools/devserver/content_files.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace grade6::tools {

namespace fs = std::filesystem;

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Compares whole path components, not characters: for the root /srv/a, /srv/ab/x differs at "ab"
// and is outside, while /srv/a/x uses up the root and is inside.
bool isWithin(const fs::path& path, const fs::path& root) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

}  // namespace

ContentFiles::ContentFiles(fs::path root) {
  std::error_code error;
  // The error overload does not throw for a missing folder; the path is then kept as given.
  fs::path canonical = fs::canonical(root, error);
  root_ = error ? std::move(root) : std::move(canonical);
}

std::optional<fs::path> ContentFiles::resolve(std::string_view requestPath) const {
  if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
  if (requestPath.find('\0') != std::string_view::npos) return std::nullopt;

  // Joined segment by segment: a leading "/" or "//" must not make the path absolute.
  fs::path relative;
  std::size_t at = 0;
  // "/a/b.zip" yields "", "a" and "b.zip"; the last segment ends at 8, the length, so `at` becomes
  // 9 and the loop ends.
  while (at <= requestPath.size()) {
    std::size_t end = std::min(requestPath.find('/', at), requestPath.size());
    std::string_view segment = requestPath.substr(at, end - at);
    at = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return std::nullopt;
    relative /= fs::path(segment);
  }
  if (relative.empty()) return std::nullopt;

  std::error_code error;
  // This follows links, so the test below sees where a link really leads; it also fails when
  // nothing is there.
  fs::path file = fs::canonical(root_ / relative, error);
  if (error || !isWithin(file, root_)) return std::nullopt;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::string ContentFiles::contentType(const fs::path& file, std::string_view content) {
  static const std::map<std::string, std::string> kTypes = {
      {".zip", "application/zip"},
      {".movie", "application/json"},
      {".json", "application/json"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".html", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
  };
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (auto found = kTypes.find(extension); found != kTypes.end()) return found->second;
  if (extension.empty() &&
      (startsWithNoCase(content, "<!doctype html") || startsWithNoCase(content, "<html")))
    return "text/html; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace grade6::tools
