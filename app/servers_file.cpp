/*
 * Turns the servers file into settings in stages: the path is chosen, the file is read up to a
 * size limit, its text is parsed line by line, and the CA file it names is tried. The first
 * problem ends the work with an error, so a caller gets all the settings or none. Applying them is
 * a separate last step that overwrites only what the file set.
 */
#include "app/servers_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace grade6 {
namespace {

using platform::Error;

// Shown in the error for an unknown key; a key added to the chain in parseServersFile belongs here
// too.
constexpr std::string_view kKeys = "content_host, portal_host, report_host, ca_file";

// Strips spaces and tabs only. The result is a view into `text`, so it is valid no longer than the
// text is.
std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isNameChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

// Accepts 1 to 65535 without a leading zero: "080" and "65536" are refused. Five digits give at
// most 99999, so the sum cannot overflow.
bool isPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || port[0] == '0') return false;
  unsigned value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + unsigned(c - '0');
  }
  return value <= 65535;
}

// A host name or IPv4 address, or an IPv6 address in brackets, and an optional ":port": what
// goes between "https://" and the path of every address the app asks for.
bool isHostPort(std::string_view value) {
  if (value.empty() || value.size() > 300) return false;
  std::string_view host = value;
  std::string_view rest;
  if (value.front() == '[') {
    auto close = value.find(']');
    // Refuses a bracket that is never closed, and "[]" with nothing inside.
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : value.substr(1, close - 1))
      if (!isHex(c) && c != ':' && c != '.') return false;
    rest = value.substr(close + 1);
  } else {
    // The first colon ends the host: "name:8443" gives "name" and ":8443". An IPv6 address without
    // brackets fails, as what follows its first colon is no port.
    auto colon = value.find(':');
    host = value.substr(0, colon);
    if (colon != std::string_view::npos) rest = value.substr(colon);
    if (host.empty() || host.front() == '.' || host.front() == '-' ||
        host.find("..") != std::string_view::npos)
      return false;
    for (char c : host)
      if (!isNameChar(c)) return false;
  }
  // Nothing but a port may follow the host, and a lone colon fails because an empty port does.
  return rest.empty() || (rest.front() == ':' && isPort(rest.substr(1)));
}

bool hasControlCharacter(std::string_view text) {
  // Where char is signed, the bytes of non-ASCII letters are negative; without the cast they would
  // count as control characters and such a path would be refused.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

std::string inQuotes(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

}  // namespace

platform::Result<ServersFile> parseServersFile(std::string_view text) {
  ServersFile file;
  int number = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves the text empty, which ends the loop. Without this case,
    // npos + 1 would wrap to 0 and the same line would be read forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // Lines may end in CR LF; trimmed() would leave the CR in the value.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    auto at = [number](const std::string& what) {
      return Error{"line " + std::to_string(number) + ": " + what};
    };
    // Only the first `=` divides the line, so "ca_file = /a=b" gives the value "/a=b".
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return at("no \"key = value\" in " + inQuotes(line));
    auto key = trimmed(line.substr(0, equals));
    auto value = trimmed(line.substr(equals + 1));
    // The pointer is both the place to store the value and the mark of which rule checks it below.
    std::optional<std::string>* field = key == "content_host"  ? &file.contentHost
                                        : key == "portal_host" ? &file.portalHost
                                        : key == "report_host" ? &file.reportHost
                                        : key == "ca_file"     ? &file.caFile
                                                               : nullptr;
    if (!field)
      return at("unknown key " + inQuotes(key) + " (the keys are " + std::string(kKeys) + ")");
    // Tests whether the key was set, not whether it has text: after an empty "ca_file =", a second
    // ca_file is still a duplicate.
    if (field->has_value()) return at(std::string(key) + " is set twice");
    if (field == &file.caFile) {
      if (hasControlCharacter(value) || (!value.empty() && value.front() != '/'))
        return at("ca_file " + inQuotes(value) + " is no absolute path (empty: none)");
    } else if (value.find("://") != std::string_view::npos) {
      // isHostPort would refuse a scheme as well; testing for it first gives the clearer message.
      return at(std::string(key) + " " + inQuotes(value) +
                " names a scheme: write host[:port] only");
    } else if (!isHostPort(value)) {
      return at(std::string(key) + " " + inQuotes(value) + " is no host[:port]");
    }
    *field = std::string(value);
  }
  return file;
}

platform::Result<ServersFile> readServersFile(const std::filesystem::path& path) {
  auto failed = [&path](const std::string& what) { return Error{path.string() + ": " + what}; };
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  // Comes before the test of `error`, which may also be set when the file does not exist.
  if (status.type() == std::filesystem::file_type::not_found) return ServersFile{};
  if (error) return failed(error.message());
  if (status.type() != std::filesystem::file_type::regular) return failed("is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return failed(std::string("cannot be read (") + std::strerror(errno) + ")");
  std::string text;
  // One byte over the limit is enough to tell: 65536 bytes pass, and a longer file fills all 65537
  // without being read to its end.
  text.resize(kServersFileMaxBytes + 1);
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer sets the end and fail bits in normal use, so only the bad bit
  // means an error; gcount() then gives the true length.
  if (in.bad()) return failed("cannot be read");
  text.resize(std::size_t(in.gcount()));
  if (text.size() > kServersFileMaxBytes) return failed("is longer than 64 KiB");
  auto file = parseServersFile(text);
  if (!file) return failed(file.error());
  if (file->caFile && !file->caFile->empty()) {
    std::ifstream ca(*file->caFile, std::ios::binary);
    // Opening alone does not prove a file, since a directory can be opened on Linux.
    if (!ca || !std::filesystem::is_regular_file(*file->caFile, error))
      return failed("ca_file " + inQuotes(*file->caFile) + " cannot be read");
  }
  return file;
}

std::filesystem::path serversFilePath() {
  const char* named = std::getenv(kServersFileVariable);
  // A variable set to nothing counts as not set.
  return named && *named ? named : kServersFile;
}

void applyServersFile(const ServersFile& file, ServerSettings& servers, std::string& caFile) {
  if (file.contentHost) servers.contentHost = *file.contentHost;
  if (file.portalHost) servers.portalHost = *file.portalHost;
  if (file.reportHost) servers.reportHost = *file.reportHost;
  // An empty ca_file is a set value, so it clears a path that the build supplied.
  if (file.caFile) caFile = *file.caFile;
}

}  // namespace grade6
