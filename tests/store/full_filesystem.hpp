#pragma once
// A small file system of its own (a tmpfs) mounted at a folder and filled to its last byte on
// demand, for what the app does on a full storage. Mounting needs root, as the tests have in CI;
// where it is refused, mount() says why, for the test to skip with.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace g6test {

class FullFilesystem {
 public:
  // A tmpfs of `kib` KiB at `folder`, which is created when missing and must be empty.
  static std::unique_ptr<FullFilesystem> mount(const std::filesystem::path& folder, int kib,
                                               std::string& whyNot) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (::mount("g6test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      whyNot = "cannot mount a tmpfs at " + folder.string() +
               " (it needs root): " + std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<FullFilesystem>(new FullFilesystem(folder));
  }
  // Detached at once, so that a file still open in it does not keep it.
  ~FullFilesystem() { ::umount2(folder_.c_str(), MNT_DETACH); }
  FullFilesystem(const FullFilesystem&) = delete;
  FullFilesystem& operator=(const FullFilesystem&) = delete;

  // Writes a filler file until the file system takes not one byte more, then gives back
  // `leave` bytes of it.
  void fill(std::uint64_t leave = 0) {
    const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2)
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (leave > 0) (void)::ftruncate(fd, size > off_t(leave) ? size - off_t(leave) : 0);
    ::close(fd);
  }
  // Removes the filler: the room it took is free again.
  void makeRoom() { std::filesystem::remove(filler()); }
  std::uint64_t freeBytes() const {
    struct statvfs stats {};
    if (::statvfs(folder_.c_str(), &stats) != 0) return 0;
    return std::uint64_t{stats.f_bavail} * stats.f_frsize;
  }

 private:
  explicit FullFilesystem(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path filler() const { return folder_ / "filler"; }

  std::filesystem::path folder_;
};

}  // namespace g6test
