/*
 * Two owners of a file descriptor: one writes a named file, the other holds bytes in a file
 * without a name and reads them back from a given position. Both write through writeAll. A
 * descriptor of -1 marks an object that was closed or moved from, which keeps a descriptor from
 * being closed twice.
 */
#include "platform/storage/staged_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/storage/file_io.hpp"

namespace platform {

Result<StagedFile> StagedFile::create(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return ioError(path, "cannot create");
  return StagedFile(fd, path);
}

Result<StagedFile> StagedFile::openToAppend(const std::filesystem::path& path) {
  // No O_TRUNC here: what the file already holds stays, and O_APPEND puts each write at its end.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return ioError(path, "cannot open");
  return StagedFile(fd, path);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    // The file held until now would leak if its descriptor were overwritten unclosed.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status StagedFile::append(std::span<const std::uint8_t> piece) {
  if (fd_ < 0) return Error{"cannot write " + path_.string() + ": closed"};
  return writeAll(fd_, piece, path_);
}

Status StagedFile::close() {
  if (fd_ < 0) return {};
  // Only a hint: the flush that counts comes later.
  (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  // fd_ is given up before the result is known, so even after a failed close neither the
  // destructor nor a second call closes that number again.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return ioError(path_, "cannot write");
  return {};
}

Result<ScratchFile> ScratchFile::create(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = (folder / ".held.XXXXXX").string();
    // mkostemp replaces the XXXXXX in place, hence the writable string; unlink needs the resulting
    // name.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ioError(folder, "cannot create a file in");
    ::unlink(name.c_str());
  }
  return ScratchFile(fd, folder);
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      size_(std::exchange(other.size_, 0)) {}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::move(other.folder_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status ScratchFile::append(std::span<const std::uint8_t> bytes) {
  if (auto written = writeAll(fd_, bytes, folder_); !written) return written;
  size_ += bytes.size();
  return {};
}

Status ScratchFile::read(std::uint64_t at, std::span<std::uint8_t> into) const {
  // Subtracting avoids the overflow that at + into.size() could have: with size_ 100, 20 bytes at
  // 90 are refused since 20 > 10.
  if (at > size_ || into.size() > size_ - at)
    return Error{"cannot read held bytes in " + folder_.string() + ": past their end"};
  std::size_t done = 0;
  while (done < into.size()) {
    // pread leaves the file offset alone, so a later append continues where the last one ended.
    ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ioError(folder_, "cannot read held bytes in");
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace platform
