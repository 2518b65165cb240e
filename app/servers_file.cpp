#include "app/servers_file.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/net/pem_certificates.hpp"

namespace grade6 {
namespace {

using platform::Error;

constexpr std::string_view kKeys = "content_host, portal_host, report_host, ca_file";
// What an error line shows of a value: enough to find it in the file (a long path whole), never
// a screenful.
constexpr std::size_t kShownCharacters = 200;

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
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

bool isAddress(int family, std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;  // it would end the address early
  std::string terminated(text);
  unsigned char address[sizeof(in6_addr)];
  return ::inet_pton(family, terminated.c_str(), address) == 1;
}

bool isLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
    return false;
  for (char c : label)
    if (!isDigit(c) && !isLetter(c) && c != '-') return false;
  return true;
}

// A host name (labels of letters, digits and inner hyphens, with an optional final dot), or an
// IPv4 address in four decimal parts: a name never ends in a number, so one that does is an
// address, and curl would otherwise read "1.2.3" or "10.1.2.256" as it pleases.
bool isHost(std::string_view host) {
  bool qualified = host.ends_with('.');
  std::string_view name = qualified ? host.substr(0, host.size() - 1) : host;
  if (name.empty() || name.size() > 253) return false;
  std::string_view last;
  for (std::string_view rest = name;;) {
    auto dot = rest.find('.');
    last = rest.substr(0, dot);
    if (!isLabel(last)) return false;
    if (dot == std::string_view::npos) break;
    rest = rest.substr(dot + 1);
  }
  bool numeric = last.find_first_not_of("0123456789") == std::string_view::npos;
  return !numeric || (!qualified && isAddress(AF_INET, name));
}

// The address between the brackets of "[...]" or "[...]:port", or nothing when there are none.
std::optional<std::string_view> bracketed(std::string_view value) {
  auto close = value.find(']');
  if (!value.starts_with('[') || close == std::string_view::npos) return std::nullopt;
  return value.substr(1, close - 1);
}

// A host name or IPv4 address, or an IPv6 address in brackets, and an optional ":port": what
// goes between "https://" and the path of every address the app asks for.
bool isHostPort(std::string_view value) {
  if (value.empty() || value.size() > 300) return false;
  std::string_view rest;
  if (auto address = bracketed(value)) {
    if (!isAddress(AF_INET6, *address)) return false;
    rest = value.substr(address->size() + 2);
  } else {
    auto colon = value.find(':');
    if (!isHost(value.substr(0, colon))) return false;
    if (colon != std::string_view::npos) rest = value.substr(colon);
  }
  return rest.empty() || (rest.front() == ':' && isPort(rest.substr(1)));
}

bool hasControlCharacter(std::string_view text) {
  // Where char is signed, the bytes of non-ASCII letters are negative; without the cast they would
  // count as control characters and such a path would be refused.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// Text from the file as an error line shows it: in quotes, with every byte outside printable
// ASCII (and the quote and backslash) escaped, and cut once kShownCharacters are shown, with
// its length told, so that what the file holds never reaches the terminal as it is.
std::string shown(std::string_view text) {
  std::string out;
  std::size_t taken = 0;
  for (; taken < text.size(); ++taken) {
    char c = text[taken];
    auto byte = static_cast<unsigned char>(c);
    std::string piece(1, c);
    if (c == '"' || c == '\\') {
      piece.insert(0, 1, '\\');
    } else if (byte < 0x20 || byte >= 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      piece = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    }
    if (out.size() + piece.size() > kShownCharacters) break;
    out += piece;
  }
  if (taken == text.size()) return '"' + out + '"';
  return '"' + out + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::string sizeText(std::size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                    : std::to_string(bytes / 1024) + " KiB";
}

std::string readFailure() {
  return std::string("cannot be read (") + std::strerror(errno) + ")";
}

struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// The whole of a regular file of at most `maxBytes`. It is opened without waiting and taken
// only when it is a regular file: a FIFO or a device named here would hold the start, waiting
// for a writer that never comes.
platform::Result<std::string> readRegularFile(const std::filesystem::path& path,
                                              std::size_t maxBytes) {
  OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return Error{readFailure()};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return Error{readFailure()};
  if (!S_ISREG(info.st_mode)) return Error{"is not a file"};
  std::string text(maxBytes + 1, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    ssize_t got = ::read(file.fd, text.data() + length, text.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error{readFailure()};
    if (got == 0) break;
    length += std::size_t(got);
  }
  if (length > maxBytes) return Error{"is longer than " + sizeText(maxBytes)};
  text.resize(length);
  return text;
}

}  // namespace

platform::Result<ServersFile> parseServersFile(std::string_view text) {
  ServersFile file;
  int number = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    auto at = [number](const std::string& what) {
      return Error{"line " + std::to_string(number) + ": " + what};
    };
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return at("no \"key = value\" in " + shown(line));
    auto key = trimmed(line.substr(0, equals));
    auto value = trimmed(line.substr(equals + 1));
    std::optional<std::string>* field = key == "content_host"  ? &file.contentHost
                                        : key == "portal_host" ? &file.portalHost
                                        : key == "report_host" ? &file.reportHost
                                        : key == "ca_file"     ? &file.caFile
                                                               : nullptr;
    if (!field)
      return at("unknown key " + shown(key) + " (the keys are " + std::string(kKeys) + ")");
    if (field->has_value()) return at(std::string(key) + " is set twice");
    if (field == &file.caFile) {
      if (hasControlCharacter(value) || (!value.empty() && value.front() != '/'))
        return at("ca_file " + shown(value) + " is no absolute path (empty: none)");
      file.caFileLine = number;
    } else if (value.find("://") != std::string_view::npos) {
      return at(std::string(key) + " " + shown(value) + " names a scheme: write host[:port] only");
    } else if (!isHostPort(value)) {
      auto address = bracketed(value);
      return at(
          std::string(key) + " " + shown(value) + " is no host[:port]" +
          (address && !isAddress(AF_INET6, *address) ? " (brackets hold an IPv6 address)" : ""));
    }
    *field = std::string(value);
  }
  return file;
}

platform::Result<ServersFile> readServersFile(const std::filesystem::path& path) {
  auto failed = [&path](const std::string& what) { return Error{path.string() + ": " + what}; };
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return ServersFile{};
  if (error) return failed(error.message());
  auto text = readRegularFile(path, kServersFileMaxBytes);
  if (!text) return failed(text.error());
  auto file = parseServersFile(*text);
  if (!file) return failed(file.error());
  if (file->caFile && !file->caFile->empty()) {
    auto refused = [&](const std::string& what) {
      return failed("line " + std::to_string(file->caFileLine) + ": ca_file " +
                    shown(*file->caFile) + " " + what);
    };
    auto certificates = readRegularFile(*file->caFile, kCaFileMaxBytes);
    if (!certificates) return refused(certificates.error());
    if (platform::countPemCertificates(*certificates) == 0) return refused("holds no certificate");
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
