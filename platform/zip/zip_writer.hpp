#pragma once
// Builds a zip archive file, for tools that make sample content and for tests that need an
// archive of a given shape (folders, odd path names, links). Entries keep the order they are
// added in; nothing reaches the disk before close().

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

class ZipWriter {
 public:
  enum class Method { Store, Deflate };

  static Result<ZipWriter> create(const std::filesystem::path& file);

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  // Discards the archive when close() was not called.
  ~ZipWriter();

  // `name` is stored as given: "f3/", "f3/a.movie", even "../x" or "/etc/x".
  Status addFolder(const std::string& name);
  Status addFile(const std::string& name, Bytes content, Method method = Method::Deflate);
  // A Unix symbolic link entry whose content is `target`.
  Status addSymbolicLink(const std::string& name, const std::string& target);
  // Writes the archive; the writer is spent afterwards.
  Status close();

 private:
  struct Handle;
  explicit ZipWriter(std::unique_ptr<Handle> handle);
  Result<std::int64_t> addBytes(const std::string& name, Bytes content);

  std::unique_ptr<Handle> handle_;
};

}  // namespace platform
