#pragma once
// The files a content folder serves. A request path names a file below the folder; nothing
// outside it is ever named, whether through ".." or through a link that leads elsewhere.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace grade6::tools {

class ContentFiles {
 public:
  explicit ContentFiles(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // The regular file that a decoded request path ("/quillora/grd06/olum/f3.zip") names, or
  // none: for a path with a ".." segment, one that resolves outside the folder, a folder, or
  // nothing at all.
  std::optional<std::filesystem::path> resolve(std::string_view requestPath) const;

  // By the file's extension; a file without one is HTML when its content starts like a page.
  static std::string contentType(const std::filesystem::path& file, std::string_view content);

 private:
  std::filesystem::path root_;  // canonical, when the folder exists
};

}  // namespace grade6::tools
