#pragma once
// The system-wide servers file of an installation (/etc/grade6/servers.conf): the addresses of
// the three servers and an extra CA file, over the build's defaults, so that one package serves
// every school. It belongs to the installation: nothing the pupil does reads or writes it.
//
// One `key = value` a line; blank lines and lines starting with `#` are skipped. Keys:
// content_host, portal_host, report_host (host[:port], no scheme: a name, an IPv4 address or an
// IPv6 address in brackets) and ca_file (an absolute path; empty: the system's certificates
// only). A key left out keeps the build's value; a key
// twice, an unknown key or a line without `=` makes the whole file an error.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/server_settings.hpp"
#include "platform/result.hpp"

namespace grade6 {

inline constexpr const char* kServersFile = "/etc/grade6/servers.conf";
// Names another servers file instead, for tests and for trying a file before installing it.
inline constexpr const char* kServersFileVariable = "GRADE6_SERVERS_FILE";
// The exit status of a start stopped by a servers file it cannot use (sysexits' EX_CONFIG).
inline constexpr int kConfigError = 78;
// An installation's file is a few lines; anything near this is not one.
inline constexpr std::size_t kServersFileMaxBytes = 64 * 1024;
// A school's CA file is a certificate or a few; the system's whole bundle is a fifth of this.
inline constexpr std::size_t kCaFileMaxBytes = 1024 * 1024;

// What a servers file sets; a field left empty keeps the build's value.
struct ServersFile {
  std::optional<std::string> contentHost;
  std::optional<std::string> portalHost;
  std::optional<std::string> reportHost;
  std::optional<std::string> caFile;
  // The line that sets caFile, for what is found wrong with the file it names.
  int caFileLine = 0;
};

// The text of a servers file; an error names the line and what is wrong with it, showing the
// file's text escaped and cut (a control character never reaches the terminal as it is).
platform::Result<ServersFile> parseServersFile(std::string_view text);

// The file at `path`: none there means nothing set; a file that is not a regular file, cannot
// be read, is too long or does not parse is an error that names `path`, and so is a CA file
// that is not a regular file, cannot be read, is over kCaFileMaxBytes or holds no certificate
// (it names the ca_file line too). Neither file is waited for: a FIFO is refused, not opened
// for reading.
platform::Result<ServersFile> readServersFile(const std::filesystem::path& path);

// kServersFile, or the file that kServersFileVariable names.
std::filesystem::path serversFilePath();

// Puts what `file` sets over `servers` and `caFile`.
void applyServersFile(const ServersFile& file, ServerSettings& servers, std::string& caFile);

}  // namespace grade6
