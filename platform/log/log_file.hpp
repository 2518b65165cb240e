#pragma once
// The debug log kept in a file: each line appended as it comes, so that a crash loses none.
// Kept small by rotation: a line that would take the file past its bound moves the file to
// FILE.1 (replacing the one there) and starts it anew, so the two hold at most twice the bound.
// A line longer than an eighth of the bound keeps that much and ends in " [cut]".

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

class LogFile {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 256 * 1024;

  // Opens FILE for appending, creating it and its folder; fails when it cannot, saying why.
  static Result<std::unique_ptr<LogFile>> open(std::filesystem::path file,
                                               std::uintmax_t maxBytes = kDefaultMaxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends the line and a newline. A line that cannot be written is lost, once said in the
  // return value; the next line tries again.
  Status write(std::string_view line);

  const std::filesystem::path& path() const { return file_; }

 private:
  LogFile(std::filesystem::path file, std::uintmax_t maxBytes, int fd, std::uintmax_t size);
  Status rotate();

  std::filesystem::path file_;
  std::uintmax_t maxBytes_;
  int fd_;
  std::uintmax_t size_;
};

}  // namespace platform
