#include "tools/make-content/lesson_archive.hpp"

#include "platform/zip/zip_writer.hpp"

namespace grade6::tools {

platform::Status writeArchive(const std::filesystem::path& file, const ArchiveEntries& entries) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return platform::Error{file.parent_path().string() + ": " + error.message()};
  auto writer = platform::ZipWriter::create(file);
  if (!writer) return platform::Error{file.string() + ": " + writer.error()};
  for (const auto& [name, content] : entries) {
    platform::Status added =
        name.ends_with('/') ? writer->addFolder(name)
                            : writer->addFile(name, platform::Bytes(content.begin(), content.end()));
    if (!added) return platform::Error{file.string() + ": " + added.error()};
  }
  if (auto closed = writer->close(); !closed)
    return platform::Error{file.string() + ": " + closed.error()};
  return {};
}

}  // namespace grade6::tools
