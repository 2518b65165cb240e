#pragma once
// Files written piece by piece as their bytes arrive, for an unpack that streams: a file in a
// staging folder that nothing reads until it is whole, and a scratch file with no name that
// keeps bytes to read back later and vanishes when closed or when the process dies. Both take
// full paths (Storage::privatePath); one thread at a time each.

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/result.hpp"

namespace platform {

class StagedFile {
 public:
  // Creates the file or truncates it; its folder must exist.
  static Result<StagedFile> create(const std::filesystem::path& path);
  // Opens the file to append to it, creating it when missing.
  static Result<StagedFile> openToAppend(const std::filesystem::path& path);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  // Closes a file that was not closed: what it holds is left as it is.
  ~StagedFile();

  Status append(std::span<const std::uint8_t> piece);
  // The file is whole: its writeback to the disk starts now, so that a flush later waits less.
  Status close();

 private:
  StagedFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

class ScratchFile {
 public:
  // In `folder`, on the same file system as what it is kept for.
  static Result<ScratchFile> create(const std::filesystem::path& folder);
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&& other) noexcept;
  ~ScratchFile();

  Status append(std::span<const std::uint8_t> bytes);
  std::uint64_t size() const { return size_; }
  Status read(std::uint64_t at, std::span<std::uint8_t> into) const;

 private:
  ScratchFile(int fd, std::filesystem::path folder) : fd_(fd), folder_(std::move(folder)) {}
  int fd_ = -1;
  std::filesystem::path folder_;
  std::uint64_t size_ = 0;
};

}  // namespace platform
