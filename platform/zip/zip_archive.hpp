#pragma once
// Read-only view of a zip archive file: its entries in archive order and each entry's bytes.
// Opening reads the central directory only; inflate() reads one entry whole and checks its CRC.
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
  // The whole inflated content of entry `index`; fails on a CRC mismatch or a broken stream.
  Result<Bytes> inflate(std::size_t index) const;

 private:
  struct Handle;
  ZipArchive(std::unique_ptr<Handle> handle, std::vector<ZipEntry> entries);

  std::unique_ptr<Handle> handle_;
  std::vector<ZipEntry> entries_;
};

}  // namespace platform
