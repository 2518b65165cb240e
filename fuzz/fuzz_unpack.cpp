// libFuzzer target: archive bytes in, through the unpack routine, and its promises checked after
// each input (fuzz/unpack_run.hpp). A broken promise aborts, which the fuzzer reports as a crash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/run_folder.hpp"
#include "fuzz/unpack_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const g6fuzz::RunFolder root("g6fuzz-unpack");
  std::string broken = g6fuzz::unpackAndCheck(root.path(), {data, size});
  if (!broken.empty()) {
    std::fprintf(stderr, "unpack promise broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
