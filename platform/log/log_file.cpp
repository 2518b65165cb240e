/*
 * Appends lines to a file through an open descriptor and keeps the file's size in memory, so a
 * write need not ask the system for it. open() takes the starting size from what the file already
 * holds; write() adds what it wrote, and has rotate() start a new file first when the entry would
 * not fit.
 */
#include "platform/log/log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Reads errno, so it must be called before anything that may change it, such as the close() in
// open().
Error errnoError(const std::filesystem::path& file) {
  return Error{file.string() + ": " + std::strerror(errno)};
}

// A newly created file is open to its owner only, and O_CLOEXEC keeps the descriptor out of
// programs started with exec.
int openAppending(const std::filesystem::path& file) {
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

}  // namespace

Result<std::unique_ptr<LogFile>> LogFile::open(std::filesystem::path file,
                                               std::uintmax_t maxBytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return Error{file.parent_path().string() + ": " + error.message()};
  const int fd = openAppending(file);
  if (fd < 0) return errnoError(file);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    Error failed = errnoError(file);
    ::close(fd);
    return failed;
  }
  return std::unique_ptr<LogFile>(
      new LogFile(std::move(file), maxBytes, fd, static_cast<std::uintmax_t>(status.st_size)));
}

LogFile::LogFile(std::filesystem::path file, std::uintmax_t maxBytes, int fd, std::uintmax_t size)
    : file_(std::move(file)), maxBytes_(maxBytes), fd_(fd), size_(size) {}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status LogFile::rotate() {
  std::filesystem::path older = file_;
  older += ".1";
  if (::rename(file_.c_str(), older.c_str()) != 0) return errnoError(file_);
  const int fd = openAppending(file_);
  if (fd < 0) return errnoError(file_);
  ::close(fd_);
  fd_ = fd;
  size_ = 0;
  return {};
}

Status LogFile::write(std::string_view line) {
  // A line may carry what a server sent; one line never fills the file by itself.
  const std::size_t longest = static_cast<std::size_t>(maxBytes_ / 8);
  // With the default bound of 262144 bytes, 32768 bytes of a line are kept; the mark and newline
  // bring a cut entry to 32775.
  std::string entry(line.substr(0, longest));
  if (line.size() > longest) entry += " [cut]";
  entry += '\n';
  // Filling the file to exactly maxBytes_ does not rotate it.
  if (size_ > 0 && size_ + entry.size() > maxBytes_)
    if (auto rotated = rotate(); !rotated) return rotated;
  // One write of the whole line: O_APPEND keeps lines whole even beside another writer.
  const ssize_t written = ::write(fd_, entry.data(), entry.size());
  if (written < 0) return errnoError(file_);
  size_ += static_cast<std::uintmax_t>(written);
  return {};
}

}  // namespace platform
