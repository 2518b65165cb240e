#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <filesystem>
#include <random>
#include <string>

namespace g6test {

class TempDir {
 public:
  // Under `base` when given, else the system's temporary folder.
  explicit TempDir(const std::string& prefix = "g6test", std::filesystem::path base = {}) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    if (base.empty()) base = std::filesystem::temp_directory_path();
    do {
      path_ = base / (prefix + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace g6test
