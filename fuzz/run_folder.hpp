#pragma once
// The folder a fuzz target's inputs unpack in: one for the whole run, cleared by the run before
// each input and removed at exit. On a memory file system when there is one: every good archive
// ends in a flush of its tree, which costs a disk about twenty times the rest of the run.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace g6fuzz {

class RunFolder {
 public:
  explicit RunFolder(std::string_view prefix) {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error) || access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path();
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The first name under `folder` that is not in `allowed`, or an empty path.
inline std::filesystem::path stranger(const std::filesystem::path& folder,
                                      std::initializer_list<std::string_view> allowed) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return entry.path();
  }
  return {};
}

// The first symbolic link anywhere under `folder`, or an empty text.
inline std::string firstSymbolicLink(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    if (it->is_symlink()) return it->path().string();
  return {};
}

// What an unpack wrote where it may not, in a run folder holding "private" (storage) and
// "install": anything beside them, in the install folder, outside the storage root, or a
// symbolic link. Empty when nothing.
inline std::string strayWrite(const std::filesystem::path& root) {
  const auto privateRoot = root / "private";
  if (auto p = stranger(root, {"private", "install"}); !p.empty())
    return "written beside the storage: " + p.string();
  if (auto p = stranger(root / "install", {}); !p.empty())
    return "written into the install folder: " + p.string();
  if (auto p = stranger(privateRoot, {"orvin"}); !p.empty())
    return "written outside the storage root: " + p.string();
  if (auto p = stranger(privateRoot / "orvin", {"grd06"}); !p.empty())
    return "written outside the storage root: " + p.string();
  if (std::string link = firstSymbolicLink(privateRoot); !link.empty())
    return "a symbolic link was made: " + link;
  return {};
}

}  // namespace g6fuzz
