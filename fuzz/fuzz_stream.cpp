// libFuzzer target: archive bytes in, in pieces, through the unpack that streams, and its
// promises checked after each input (fuzz/stream_run.hpp). A broken promise aborts, which the
// fuzzer reports as a crash.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/run_folder.hpp"
#include "fuzz/stream_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const g6fuzz::RunFolder root("g6fuzz-stream");
  std::string broken = g6fuzz::stream::streamAndCheck(root.path(), {data, size});
  if (!broken.empty()) {
    std::fprintf(stderr, "streamed unpack promise broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
