#pragma once
// Read-only view of a zip archive file: its entries in archive order and each entry's bytes.
// Opening reads the central directory only; inflate() reads one entry whole and checks its CRC
// and size.
// Every failure (no such file, truncated file, not an archive, corrupt entry) is a value.

#include <cstdint>
#include <filesystem>
#include <memory>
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

  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The whole inflated content of entry `index`; fails on a CRC mismatch, a broken stream, data
  // longer or shorter than the directory's size, and a directory size above `maxBytes`. At most
  // the directory's size plus one byte is ever read or held.
  Result<Bytes> inflate(std::size_t index, std::uint64_t maxBytes) const;
  static constexpr std::uint64_t kAnySize = ~std::uint64_t{0};

 private:
  struct Handle;
  ZipArchive(std::unique_ptr<Handle> handle, std::vector<ZipEntry> entries);

  std::unique_ptr<Handle> handle_;
  std::vector<ZipEntry> entries_;
};

}  // namespace platform
