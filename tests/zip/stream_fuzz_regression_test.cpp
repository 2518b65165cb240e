// The fuzz run of the unpack that streams (fuzz/stream_run.cpp) replayed on its seeds and on the
// inputs that once broke it (tests/zip/fuzz-regressions, see its README): each keeps every
// promise of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/stream_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int replayFolder(const fs::path& folder) {
  g6test::TempDir root("g6stream");
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".zip") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++replayed;
    EXPECT_EQ(g6fuzz::stream::streamAndCheck(root.path(), readFile(entry.path())), "");
  }
  return replayed;
}

TEST(StreamFuzzRegressionTest, EverySeedKeepsThePromises) {
  EXPECT_GT(replayFolder(G6_STREAM_FUZZ_CORPUS), 0);
}

TEST(StreamFuzzRegressionTest, EverySavedInputKeepsThePromises) {
  EXPECT_GT(replayFolder(G6_STREAM_FUZZ_REGRESSIONS), 0);
}

}  // namespace
