// Entries whose sizes follow their data, from the writers that stream (into a pipe) and from
// those that write files: each goes to a writer whole once its data descriptor is found ahead,
// and the tree comes out byte for byte as a fresh unpack of the archive's file makes it. A
// descriptor spelt inside an entry's compressed data cuts nothing for good: the body is taken
// again without looking ahead.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/streamed_unpack.hpp"
#include "content/unzip_file.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/zip/zip_writer.hpp"
#include "tests/content/descriptor_archive.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

using platform::Bytes;
using platform::ZipWriter;

const std::filesystem::path kFixtures = G6_ZIP_FIXTURES;
constexpr const char* kArchive = "orvin/grd06/olum/f3.zip";
constexpr const char* kMarker = "orvin/grd06/olum/f3";

// Every file and folder under `root`, with each file's bytes.
std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = std::filesystem::relative(item.path(), root).string();
    if (item.is_directory()) {
      tree[name + "/"] = "";
    } else {
      auto bytes = platform::readWholeFile(item.path());
      tree[name] = bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>";
    }
  }
  return tree;
}

class FoundEndsTest : public ::testing::Test {
 protected:
  platform::Storage storageIn(const std::string& name) {
    return platform::Storage(dir.path() / name / "private", dir.path() / name / "install");
  }
  // The tree a fresh unpack of the archive's file makes.
  std::map<std::string, std::string> unzipped(const Bytes& zip) {
    platform::Storage storage = storageIn("fresh" + std::to_string(++runs));
    platform::DebugLog log;
    EXPECT_TRUE(storage.writeFile(kArchive, zip));
    auto done = unzipFile(storage, log, kArchive, "olum", kMarker);
    EXPECT_TRUE(done) << done.error();
    return treeOf(storage.privatePath("orvin/grd06/olum"));
  }
  struct Streamed {
    platform::Status status;
    std::size_t foundAhead = 0;
    bool mistaken = false;
    std::map<std::string, std::string> tree;
  };
  Streamed streamed(const Bytes& zip, std::size_t piece, UnpackLimits limits = {}) {
    platform::Storage storage = storageIn("streamed" + std::to_string(++runs));
    Streamed out;
    {
      StreamedUnpack unpack(storage, kArchive, "olum", kMarker, limits);
      for (std::size_t at = 0; out.status && at < zip.size(); at += piece)
        out.status = unpack.take(std::span(zip).subspan(at, std::min(piece, zip.size() - at)));
      if (out.status) out.status = unpack.finish();
      out.foundAhead = unpack.endsFoundAhead();
      out.mistaken = unpack.mistookAnEnd();
    }
    if (std::filesystem::exists(storage.privatePath("orvin/grd06/olum")))
      out.tree = treeOf(storage.privatePath("orvin/grd06/olum"));
    return out;
  }
  static UnpackLimits writers(unsigned count) {
    UnpackLimits limits;
    limits.workers = count;
    return limits;
  }

  g6test::TempDir dir;
  int runs = 0;
};

// Our own writer's archive, its deflated entries given sizes after their data.
Bytes ours(const std::filesystem::path& scratch, bool descriptorSignature) {
  std::string animation, random(70'000, '\0');
  for (int i = 0; i < 2000; ++i) animation += "frame " + std::to_string(i) + " of the animation\n";
  std::uint32_t x = 7;
  for (char& c : random) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  auto writer = ZipWriter::create(scratch);
  EXPECT_TRUE(writer);
  EXPECT_TRUE(writer->addFolder("f3/"));
  EXPECT_TRUE(writer->addFile("f3/a.movie", Bytes(animation.begin(), animation.end()),
                              ZipWriter::Method::Deflate));
  EXPECT_TRUE(writer->addFile("f3/stored.movie", Bytes(500, 's'), ZipWriter::Method::Store));
  EXPECT_TRUE(writer->addFile("f3/random.movie", Bytes(random.begin(), random.end()),
                              ZipWriter::Method::Deflate));
  EXPECT_TRUE(writer->addFile("f3/empty.movie", Bytes(), ZipWriter::Method::Deflate));
  EXPECT_TRUE(writer->close());
  return g6test::withDataDescriptors(*platform::readWholeFile(scratch), descriptorSignature);
}

struct Writer {
  const char* name;
  // Deflated entries with their sizes after their data, before any held (Python's into a pipe
  // gives its folder entry a descriptor too, and so holds from there on).
  std::size_t foundAhead;
};

class FoundEndsTableTest : public FoundEndsTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(FoundEndsTableTest, UnpacksByteForByteAsAFreshUnpackOfTheFile) {
  const std::string name = GetParam().name;
  const Bytes zip = name.starts_with("ours")
                        ? ours(dir.path() / "ours.zip", name == "ours_with_signatures")
                        : *platform::readWholeFile(kFixtures / name);
  const auto fresh = unzipped(zip);
  ASSERT_GT(fresh.size(), 2u);
  for (std::size_t piece : {std::size_t{1}, std::size_t{4096}, zip.size()}) {
    SCOPED_TRACE(piece);
    Streamed got = streamed(zip, piece, writers(4));
    ASSERT_TRUE(got.status) << got.status.error();
    EXPECT_EQ(got.tree, fresh);
    EXPECT_EQ(got.foundAhead, GetParam().foundAhead);
    EXPECT_FALSE(got.mistaken);
  }
  // Without writers, or not looking ahead, the reading thread inflates them as before.
  UnpackLimits plain = writers(4);
  plain.findEnds = false;
  for (const UnpackLimits& limits : {writers(1), plain}) {
    Streamed got = streamed(zip, 4096, limits);
    ASSERT_TRUE(got.status) << got.status.error();
    EXPECT_EQ(got.tree, fresh);
    EXPECT_EQ(got.foundAhead, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FoundEndsTableTest,
    ::testing::Values(Writer{"infozip_pipe.zip", 2}, Writer{"bsdtar_pipe.zip", 2},
                      Writer{"bsdtar_deflated.zip", 2}, Writer{"python_pipe_deflated.zip", 0},
                      Writer{"python_pipe_stored.zip", 0}, Writer{"python_deflated.zip", 0},
                      Writer{"infozip.zip", 0}, Writer{"ours_with_signatures", 3},
                      Writer{"ours_without_signatures", 3}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

// An entry whose compressed data spells a descriptor and a header behind it: with a compressed
// size that is not the bytes before it, it is passed over; with one that is, the entry is cut
// there, its writer finds it does not end there (or the size it claims is past the limit), and
// nothing of that unpack stays: the body is taken again without looking ahead, and unpacks as
// a fresh unpack does.
TEST_F(FoundEndsTest, ADescriptorSpeltInsideTheCompressedDataCutsNothing) {
  struct Case {
    bool sizeMatches;
    std::uint32_t claims;
  };
  for (const Case c : {Case{false, 100}, Case{true, 100}, Case{true, 0xF0000000}}) {
    const bool sizeMatches = c.sizeMatches;
    SCOPED_TRACE(c.claims);
    SCOPED_TRACE(sizeMatches);
    const std::string before = "module text before ", after = " and the rest of the module";
    const std::string tricky =
        before + g6test::falseDescriptor(before.size(), sizeMatches, c.claims) + after;
    const Bytes zip = g6test::storedBlockArchive({{"f3/", ""},
                                                  {"f3/a.movie", "first module"},
                                                  {"f3/tricky.movie", tricky},
                                                  {"f3/c.movie", "last module"}});
    const auto fresh = unzipped(zip);
    ASSERT_EQ(fresh.at("f3/tricky.movie"), tricky);
    for (std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      SCOPED_TRACE(piece);
      Streamed got = streamed(zip, piece, writers(4));
      if (!sizeMatches) {
        ASSERT_TRUE(got.status) << got.status.error();
        EXPECT_EQ(got.tree, fresh);
        EXPECT_EQ(got.foundAhead, 3u);
        continue;
      }
      ASSERT_FALSE(got.status);
      EXPECT_TRUE(got.mistaken);
      EXPECT_EQ(got.tree, (std::map<std::string, std::string>{}));  // nothing staged is left
      UnpackLimits plain = writers(4);
      plain.findEnds = false;
      got = streamed(zip, piece, plain);
      ASSERT_TRUE(got.status) << got.status.error();
      EXPECT_EQ(got.tree, fresh);
    }
    // As a download takes it: again without looking ahead when the first try cut wrongly.
    platform::Storage storage = storageIn("arriving" + std::to_string(++runs));
    platform::DebugLog log;
    ASSERT_TRUE(unpackArriving(storage, log, kArchive, zip, "olum", kMarker, writers(4), 4096));
    EXPECT_EQ(treeOf(storage.privatePath("orvin/grd06/olum")), fresh);
    EXPECT_FALSE(log.contains("unzip failed: " + std::string(kArchive) + ": f3/tricky.movie"));
  }
}

}  // namespace
}  // namespace grade6
