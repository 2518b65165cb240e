// libFuzzer target: archive bytes in, through the unpack routine, and its promises checked after
// each input (fuzz/unpack_run.hpp). A broken promise aborts, which the fuzzer reports as a crash.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/unpack_run.hpp"

namespace {

// One folder for the whole run, cleared before each input and removed at exit. On a memory file
// system when there is one: every good archive ends in a flush of its tree, which costs a disk
// about twenty times the rest of the run.
class RunFolder {
 public:
  RunFolder() {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error) || access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "g6fuzz-unpack-XXXXXX").string();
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
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RunFolder root;
  std::string broken = g6fuzz::unpackAndCheck(root.path(), {data, size});
  if (!broken.empty()) {
    std::fprintf(stderr, "unpack promise broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
