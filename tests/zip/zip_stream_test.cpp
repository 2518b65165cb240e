// The zip reader that reads from the front: what reaches its events for an entry that lies
// about its size, and which of its faults it tells.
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

// The failure told is the first in the data, whatever pieces the bytes come in: one piece, or
// one byte at a time.
TEST(ZipStreamTest, TheFailureToldDoesNotHangOnThePieces) {
  const auto archive = *platform::readWholeFile(std::filesystem::path(G6_ZIP_FUZZ_REGRESSIONS) /
                                                "damaged_where_the_pieces_end.zip");
  std::vector<std::string> errors;
  for (std::size_t piece : {archive.size(), std::size_t{1}}) {
    Counting events;
    platform::ZipStream stream(events, "f3.zip");
    platform::Status fed;
    for (std::size_t at = 0; fed && at < archive.size(); at += piece)
      fed = stream.feed(std::span(archive).subspan(at, std::min(piece, archive.size() - at)));
    ASSERT_FALSE(fed);
    errors.push_back(fed.error());
  }
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_EQ(errors[0].substr(errors[0].find(": ")), ": size differs from the directory");
}

}  // namespace
