// The zip reader that reads from the front: what reaches its events for an entry that lies
// about its size.
#include "platform/zip/zip_stream.hpp"

#include <gtest/gtest.h>

#include "platform/storage/storage.hpp"
#include "platform/zip/zip_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_patch.hpp"

namespace {

using platform::Bytes;

struct Counting final : platform::ZipStreamEvents {
  std::uint64_t data = 0;
  platform::Status entryBegun(const platform::StreamedEntry&) override { return {}; }
  platform::Status entryData(std::span<const std::uint8_t> piece) override {
    data += piece.size();
    return {};
  }
  platform::Status entryEnded(const platform::StreamedEntry&) override { return {}; }
  platform::Status holdBegun(std::uint64_t) override { return {}; }
  platform::Status held(std::span<const std::uint8_t>) override { return {}; }
};

// 16 MiB of zeros that claim to be 1000 bytes: no more than the claim is ever handed on.
TEST(ZipStreamTest, NothingPastAnEntrysClaimedSizeReachesTheEvents) {
  g6test::TempDir dir;
  const auto file = dir.path() / "bomb.zip";
  auto writer = platform::ZipWriter::create(file);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->addFile("f3/zeros.movie", Bytes(16 << 20, 0)));
  ASSERT_TRUE(writer->close());
  Bytes archive = *platform::readWholeFile(file);
  g6test::patchSize(archive, 1000);
  Counting events;
  platform::ZipStream stream(events, "bomb.zip");
  auto fed = stream.feed(archive);
  ASSERT_FALSE(fed);
  EXPECT_EQ(fed.error(), "f3/zeros.movie: size differs from the directory");
  EXPECT_LE(events.data, 1000u);
}

}  // namespace
