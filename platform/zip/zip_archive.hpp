#pragma once
// Read-only view of a zip archive, a file or bytes in memory: its entries in archive order and
// each entry's bytes. Opening reads the central directory only; inflate() reads one entry and
// checks its CRC and size.
// Every failure (no such file, truncated file, not an archive, corrupt entry) is a value.
// One archive is used by one thread at a time; reopen() gives another thread its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

struct ZipEntry {
  enum class Kind { File, Folder, SymbolicLink };

  std::string name;  // the stored path name, "f3/" for a folder
  Kind kind = Kind::File;
  std::uint64_t size = 0;            // inflated
  std::uint64_t compressedSize = 0;  // as stored
  // Stored size over inflated size: 1 for a stored entry, smaller the better it packs; 1 for
  // an empty entry.
  double compressionRate = 1.0;

  bool isFolder() const { return kind == Kind::Folder; }
};

class ZipArchive {
 public:
  static Result<ZipArchive> open(const std::filesystem::path& file);
  // Over `bytes`, which must stay alive and unchanged while the archive or any archive reopened
  // from it is; nothing is copied. `name` stands for the archive in error texts.
  static Result<ZipArchive> openInMemory(std::span<const std::uint8_t> bytes,
                                         const std::string& name);
  // The same file or bytes opened once more, with the same entries: a handle of its own for
  // another thread.
  Result<ZipArchive> reopen() const;

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The whole inflated content of entry `index`; fails on a CRC mismatch, a broken stream, data
  // longer or shorter than the directory's size, and a directory size above `maxBytes`. At most
  // the directory's size plus one byte is ever read or held.
  Result<Bytes> inflate(std::size_t index, std::uint64_t maxBytes) const;
  // The same checks, the content handed to `sink` piece by piece as it is inflated (pieces of
  // at most kPieceBytes); the first failing sink ends it with its error. Data past the
  // directory's size never reaches the sink, but what came before a failure has.
  using Sink = std::function<Status(std::span<const std::uint8_t> piece)>;
  Status inflateTo(std::size_t index, std::uint64_t maxBytes, const Sink& sink) const;
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
  static constexpr std::uint64_t kAnySize = ~std::uint64_t{0};

 private:
  struct Handle;
  struct Source;
  static Result<std::unique_ptr<Handle>> openHandle(const Source& source);
  static Result<ZipArchive> openListed(const Source& source);
  ZipArchive(std::unique_ptr<Handle> handle, std::vector<ZipEntry> entries);

  std::unique_ptr<Handle> handle_;
  std::vector<ZipEntry> entries_;
};

}  // namespace platform
