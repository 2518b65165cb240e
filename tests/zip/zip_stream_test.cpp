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
  std::vector<std::string> begun;
  platform::Status entryBegun(const platform::StreamedEntry& entry) override {
    begun.push_back(entry.name);
    return {};
  }
  platform::Status entryData(std::span<const std::uint8_t> piece) override {
    data += piece.size();
    return {};
  }
  platform::Status entryEnded(const platform::StreamedEntry&) override { return {}; }
  platform::Status holdBegun(std::uint64_t) override { return {}; }
  platform::Status held(std::span<const std::uint8_t>) override { return {}; }
};

// An archive of ZipWriter's, stored: two modules in a folder, whose names take 23 bytes.
Bytes twoModules() {
  g6test::TempDir dir;
  auto writer = platform::ZipWriter::create(dir.path() / "f3.zip");
  EXPECT_TRUE(writer);
  EXPECT_TRUE(writer->addFolder("f3/"));
  EXPECT_TRUE(writer->addFile("f3/a.movie", Bytes(3000, 'a'), platform::ZipWriter::Method::Store));
  EXPECT_TRUE(writer->addFile("f3/b.movie", Bytes(3000, 'b'), platform::ZipWriter::Method::Store));
  EXPECT_TRUE(writer->close());
  return *platform::readWholeFile(dir.path() / "f3.zip");
}

// The whole archive fed, then finished: the first failure.
platform::Status fedWhole(const Bytes& archive, platform::ZipStream::Limits limits,
                          Counting& events) {
  platform::ZipStream stream(events, "f3.zip", limits);
  if (auto fed = stream.feed(archive); !fed) return fed;
  auto finished = stream.finish(nullptr);
  if (!finished) return platform::Error{finished.error()};
  return {};
}

// All the names may take the limit, in the local headers and again in the directory; a byte
// more is refused.
TEST(ZipStreamTest, TheNamesMayTakeTheLimitToTheByte) {
  const Bytes archive = twoModules();
  platform::ZipStream::Limits limits;
  limits.maxNameBytes = 23;
  Counting events;
  ASSERT_TRUE(fedWhole(archive, limits, events));
  EXPECT_EQ(events.begun, (std::vector<std::string>{"f3/", "f3/a.movie", "f3/b.movie"}));
  limits.maxNameBytes = 22;
  Counting refused;
  auto fed = fedWhole(archive, limits, refused);
  ASSERT_FALSE(fed);
  EXPECT_EQ(fed.error(), "f3.zip: names longer than 22 bytes");
}

std::uint32_t le32At(const Bytes& zip, std::size_t at) {
  return std::uint32_t{zip[at]} | std::uint32_t{zip[at + 1]} << 8 |
         std::uint32_t{zip[at + 2]} << 16 | std::uint32_t{zip[at + 3]} << 24;
}

// Archives whose directory tells one reader another story than the entries tell the next:
// refused, and nothing of what hides behind the directory is begun.
TEST(ZipStreamTest, AnArchiveWhoseDirectoryIsNotWhereItsEntriesEndIsRefused) {
  const Bytes honest = twoModules();
  const std::size_t endRecord = honest.size() - 22;
  const std::size_t directory = le32At(honest, endRecord + 16);
  // A local header and data behind the directory, where a reader of the directory never looks.
  Bytes hidden(honest.begin(), honest.begin() + static_cast<long>(endRecord));
  const std::size_t b = directory - (30 + 10 + 3000);
  Bytes entry(honest.begin() + static_cast<long>(b), honest.begin() + static_cast<long>(directory));
  entry[30 + 3] = 'h';  // "f3/h.movie"
  hidden.insert(hidden.end(), entry.begin(), entry.end());
  hidden.insert(hidden.end(), honest.begin() + static_cast<long>(endRecord), honest.end());
  // The end record counting one entry more, or one less, than the directory holds.
  Bytes more = honest, fewer = honest;
  for (Bytes* edited : {&more, &fewer})
    for (std::size_t field : {endRecord + 8, endRecord + 10})
      (*edited)[field] = static_cast<std::uint8_t>(edited == &more ? 4 : 2);

  struct Case {
    const char* name;
    const Bytes* archive;
    const char* why;
  };
  for (const Case& c : {Case{"a_local_header_after_the_directory", &hidden,
                             "f3.zip: not a zip archive or a damaged one"},
                        Case{"an_end_counting_more", &more,
                             "f3.zip: the directory's end does not match the directory"},
                        Case{"an_end_counting_fewer", &fewer,
                             "f3.zip: the directory's end does not match the directory"}}) {
    SCOPED_TRACE(c.name);
    Counting events;
    auto fed = fedWhole(*c.archive, {}, events);
    ASSERT_FALSE(fed);
    EXPECT_EQ(fed.error(), c.why);
    EXPECT_EQ(events.begun, (std::vector<std::string>{"f3/", "f3/a.movie", "f3/b.movie"}));
  }
  Counting events;
  EXPECT_TRUE(fedWhole(honest, {}, events));
}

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
