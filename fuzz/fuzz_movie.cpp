// libFuzzer target: module document bytes in, loaded and played by the module layer
// (fuzz/movie_run.hpp). The JSON parser, the vector library and the script sandbox all see it.
#include "fuzz/movie_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)g6fuzz::playModule({data, size});
  return 0;
}
