/*
 * Repeats write calls until a whole buffer is down, and words failures from errno and the path.
 */
#include "platform/storage/file_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/storage/no_space.hpp"

namespace platform {

Error ioError(const std::filesystem::path& path, std::string_view what) {
  return Error{std::string(what) + " " + path.string() + ": " + systemReason(errno)};
}

Status writeAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ioError(path, "cannot write");
    // After 3 of 10 bytes, done is 3 and the next call offers the remaining 7.
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace platform
