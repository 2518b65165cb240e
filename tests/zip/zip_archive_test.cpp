/*
 * Checks the zip reader on archives made on the spot with ZipWriter, on copies damaged byte by
 * byte, and on fixture files from other writers. ZipArchiveTest gives each test a temporary folder
 * and builders for two standard archives, and the suites for unreadable files and for wrong sizes
 * derive from it. A typical test writes and closes an archive, may alter its bytes on disk, then
 * opens it and reads entries by index with inflate or inflateTo. Closing comes before opening
 * throughout, since the reader works on the finished file.
 */
#include "platform/zip/zip_archive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>

#include "platform/zip/zip_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_patch.hpp"

using platform::Bytes;
using platform::ZipArchive;
using platform::ZipEntry;
using platform::ZipWriter;

namespace {

// Takes the length from the string, so zero bytes inside it are kept.
Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A file that cannot be read gives empty bytes and no error, so a wrong path shows up only in the
// checks that follow.
Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter version leaves no tail of the old file. The stream closes on
// return, and the file can be opened right after the call.
void writeAll(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Stored without compression, this run of 300 equal bytes appears as it is in the archive file,
// where the corruption test searches for it.
const std::string kStoredText(300, 'S');
// For the reads where the size limit is not what is being tested.
constexpr std::uint64_t kAny = ZipArchive::kAnySize;

class ZipArchiveTest : public ::testing::Test {
 protected:
  // A folder lesson as the content server ships it, plus a stored entry and a top-level file.
  std::filesystem::path makeLessonArchive() {
    // The tests address these entries by index: 0 is the folder, 1 the deflated file of 5000
    // bytes, 2 the stored one of 300 and 3 the empty file. A new entry belongs at the end, and the
    // expected count changes with it.
    auto file = dir / "f3.zip";
    auto writer = ZipWriter::create(file);
    EXPECT_TRUE(writer.ok());
    EXPECT_TRUE(writer->addFolder("f3/").ok());
    EXPECT_TRUE(writer->addFile("f3/a.movie", bytesOf(std::string(5000, 'a'))).ok());
    EXPECT_TRUE(writer->addFile("f3/b.movie", bytesOf(kStoredText), ZipWriter::Method::Store).ok());
    EXPECT_TRUE(writer->addFile("empty.txt", {}).ok());
    EXPECT_TRUE(writer->close().ok());
    return file;
  }

  // An archive of one deflated entry "f9/big.movie" of `size` bytes that do not repeat soon.
  std::filesystem::path makeBigArchive(std::size_t size, Bytes& big) {
    big.resize(size);
    // The period of 251 does not divide a power of two, so a block that is lost, repeated or
    // shifted at a buffer boundary changes the result. Byte 65536, for example, is 25 and not 0
    // again.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251);
    auto file = dir / "big.zip";
    auto writer = ZipWriter::create(file);
    EXPECT_TRUE(writer.ok());
    EXPECT_TRUE(writer->addFile("f9/big.movie", big).ok());
    EXPECT_TRUE(writer->close().ok());
    return file;
  }

  g6test::TempDir dir;
};

TEST_F(ZipArchiveTest, ListsEntriesInArchiveOrderAndInflatesThem) {
  auto archive = ZipArchive::open(makeLessonArchive());
  ASSERT_TRUE(archive.ok()) << archive.error();
  const auto& entries = archive->entries();
  ASSERT_EQ(entries.size(), 4u);

  EXPECT_EQ(entries[0].name, "f3/");
  EXPECT_TRUE(entries[0].isFolder());
  EXPECT_EQ(entries[1].name, "f3/a.movie");
  EXPECT_EQ(entries[1].kind, ZipEntry::Kind::File);
  EXPECT_EQ(entries[1].size, 5000u);
  // The rate is packed size over real size: 5000 equal bytes must pack into fewer than 500, while
  // the stored entry below keeps its 300 of 300, exactly 1.0.
  EXPECT_LT(entries[1].compressionRate, 0.1);
  EXPECT_EQ(entries[2].name, "f3/b.movie");
  EXPECT_DOUBLE_EQ(entries[2].compressionRate, 1.0);
  EXPECT_EQ(entries[3].name, "empty.txt");
  EXPECT_FALSE(entries[3].isFolder());

  auto a = archive->inflate(1, kAny);
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(*a, bytesOf(std::string(5000, 'a')));
  auto b = archive->inflate(2, kAny);
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(*b, bytesOf(kStoredText));
  auto empty = archive->inflate(3, kAny);
  ASSERT_TRUE(empty.ok()) << empty.error();
  // An empty file is a success with no bytes, which callers can tell from a failed read.
  EXPECT_TRUE(empty->empty());
  // One past the last entry: a bad index is reported as an error.
  EXPECT_FALSE(archive->inflate(4, kAny).ok());
}

TEST_F(ZipArchiveTest, InflatesAnEntryLargerThanTheFirstBuffer) {
  Bytes big;
  // The extra 17 bytes keep the size from being a multiple of a round buffer size, so the last
  // block is a partial one.
  auto file = makeBigArchive(3 * 1024 * 1024 + 17, big);

  auto archive = ZipArchive::open(file);
  ASSERT_TRUE(archive.ok()) << archive.error();
  auto bytes = archive->inflate(0, kAny);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(*bytes, big);
}

TEST_F(ZipArchiveTest, InflateToHandsOverBoundedPiecesAndStopsAtAFailingSink) {
  Bytes big;
  // With at most kPieceBytes in a piece, this size needs four calls or more, so there is still
  // data to come when the second sink fails on its second call.
  auto file = makeBigArchive(3 * ZipArchive::kPieceBytes + 17, big);
  auto archive = ZipArchive::open(file);
  ASSERT_TRUE(archive.ok()) << archive.error();

  Bytes joined;
  auto whole = archive->inflateTo(0, kAny, [&](std::span<const std::uint8_t> piece) {
    EXPECT_LE(piece.size(), ZipArchive::kPieceBytes);
    joined.insert(joined.end(), piece.begin(), piece.end());
    return platform::Status{};
  });
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(joined, big);

  int calls = 0;
  auto stopped = archive->inflateTo(0, kAny, [&](std::span<const std::uint8_t>) {
    return ++calls == 2 ? platform::Status{platform::Error{"disk full"}} : platform::Status{};
  });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "disk full");
  // Exactly two: the sink is not called again once it has returned an error, and its message
  // reaches the caller unchanged.
  EXPECT_EQ(calls, 2);
}

// The reader reports names as stored; deciding what not to write is the caller's business.
TEST_F(ZipArchiveTest, KeepsDangerousNamesAndFlagsSymbolicLinks) {
  auto file = dir / "odd.zip";
  auto writer = ZipWriter::create(file);
  ASSERT_TRUE(writer.ok());
  ASSERT_TRUE(writer->addFile("../x", bytesOf("up")).ok());
  ASSERT_TRUE(writer->addFile("/etc/x", bytesOf("root")).ok());
  // The link is only recorded in the archive; its kind tells a caller that the entry's data is a
  // target path and not file content.
  ASSERT_TRUE(writer->addSymbolicLink("f3/link", "/etc/passwd").ok());
  ASSERT_TRUE(writer->close().ok());

  auto archive = ZipArchive::open(file);
  ASSERT_TRUE(archive.ok()) << archive.error();
  const auto& entries = archive->entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "../x");
  EXPECT_EQ(entries[1].name, "/etc/x");
  EXPECT_EQ(entries[2].name, "f3/link");
  EXPECT_EQ(entries[2].kind, ZipEntry::Kind::SymbolicLink);
}

TEST_F(ZipArchiveTest, CorruptDataFailsItsCrcCheckOnly) {
  auto file = makeLessonArchive();
  Bytes bytes = readAll(file);
  auto at = std::search(bytes.begin(), bytes.end(), kStoredText.begin(), kStoredText.end());
  ASSERT_NE(at, bytes.end());
  // One byte changes and the length does not, so sizes and offsets still agree and only the
  // checksum can tell.
  at[100] = 'X';
  writeAll(file, bytes);

  auto archive = ZipArchive::open(file);
  // Opening succeeds with the damage in place; it comes to light when the entry is inflated.
  ASSERT_TRUE(archive.ok()) << archive.error();
  auto broken = archive->inflate(2, kAny);
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("CRC"), std::string::npos) << broken.error();
  // A failed entry does not spoil the archive object: another entry can still be read from it
  // afterwards.
  EXPECT_TRUE(archive->inflate(1, kAny).ok());
}

// One way to spoil an archive. The label becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; the lambdas capture nothing, which lets them convert to
// a plain function pointer.
struct BadFile {
  const char* what;
  // Turns the bytes of a good archive into the file to open.
  Bytes (*make)(const Bytes& good);
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const BadFile& file, std::ostream* out) {
  *out << file.what;
}

class ZipOpenFailureTest : public ZipArchiveTest, public ::testing::WithParamInterface<BadFile> {};

// The same bytes are refused from disk and from memory. The directory of a zip is found through a
// record at its end, so losing even the last ten bytes is enough.
TEST_P(ZipOpenFailureTest, FailsToOpen) {
  auto good = readAll(makeLessonArchive());
  auto file = dir / "bad.zip";
  const Bytes bad = GetParam().make(good);
  writeAll(file, bad);
  auto archive = ZipArchive::open(file);
  ASSERT_FALSE(archive.ok());
  EXPECT_FALSE(archive.error().empty());
  auto inMemory = ZipArchive::openInMemory(bad, "bad.zip");
  ASSERT_FALSE(inMemory.ok());
  // Finding the text at position 0 means that the message starts with it: the name given to
  // openInMemory stands in for a path in errors.
  EXPECT_EQ(inMemory.error().rfind("bad.zip: ", 0), 0u) << inMemory.error();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZipOpenFailureTest,
    ::testing::Values(
        BadFile{
            "TruncatedToHalf",
            [](const Bytes& good) { return Bytes(good.begin(), good.begin() + good.size() / 2); }},
        BadFile{"LastBytesCut",
                [](const Bytes& good) { return Bytes(good.begin(), good.end() - 10); }},
        BadFile{"Garbage",
                [](const Bytes&) {
                  Bytes junk(4096);
                  // Each byte is 138 more than the one before, modulo 251. The letter P (80) is
                  // therefore followed by 218 and never by K (75), and no zip signature can turn
                  // up by chance.
                  for (std::size_t i = 0; i < junk.size(); ++i)
                    junk[i] = static_cast<std::uint8_t>(i * 7919 % 251);
                  return junk;
                }},
        BadFile{"Empty", [](const Bytes&) { return Bytes{}; }},
        BadFile{"HtmlErrorPage",
                [](const Bytes&) { return bytesOf("<html><body>500</body></html>"); }}),
    [](const auto& info) { return std::string(info.param.what); });

// The content server's archives may come from any writer; these were written by other ones (see
// fixtures/README.md).
std::map<std::string, Bytes> fixtureFiles() {
  // The text is 200 lines of 28 bytes, 5600 in all, and repeats enough to compress well. The other
  // file holds every byte value once, so a reader that stopped at a zero or translated line ends
  // would be caught.
  std::string animation;
  for (int i = 0; i < 200; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "frame %04d of the animation\n", i);
    animation += line;
  }
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return {{"f3/o_f3_a1.movie", bytesOf(animation)}, {"f3/o_f3_i1.movie", all}};
}

class OtherWritersTest : public ::testing::TestWithParam<const char*> {};

// From the file, from its bytes in memory, and reopened for another thread: the same entries.
TEST_P(OtherWritersTest, OpensAndInflatesEveryEntry) {
  const std::string name = GetParam();
  const auto file = std::filesystem::path(G6_ZIP_FIXTURES) / name;
  const Bytes content = readAll(file);
  auto fromFile = ZipArchive::open(file);
  ASSERT_TRUE(fromFile.ok()) << fromFile.error();
  auto inMemory = ZipArchive::openInMemory(content, name);
  ASSERT_TRUE(inMemory.ok()) << inMemory.error();
  auto reopened = inMemory->reopen();
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  for (ZipArchive* archive : {&*fromFile, &*inMemory, &*reopened}) {
    // Collected afresh for each of the three archives. Maps and sets compare without regard to the
    // order in which a writer stored its entries.
    std::map<std::string, Bytes> files;
    std::set<std::string> folders;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
      const ZipEntry& entry = archive->entries()[i];
      if (entry.isFolder()) {
        folders.insert(entry.name);
        continue;
      }
      EXPECT_EQ(entry.kind, ZipEntry::Kind::File) << entry.name;
      auto bytes = archive->inflate(i, kAny);
      ASSERT_TRUE(bytes.ok()) << bytes.error();
      files[entry.name] = *bytes;
    }
    EXPECT_EQ(files, fixtureFiles());
    // This one fixture has no entry for the folder; the folder shows only in the names of its
    // files.
    EXPECT_EQ(folders, name == "infozip_nodirs.zip" ? std::set<std::string>{}
                                                    : std::set<std::string>{"f3/"});
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OtherWritersTest,
                         ::testing::Values("infozip.zip", "infozip_nodirs.zip", "infozip_zip64.zip",
                                           "bsdtar_stored.zip", "bsdtar_deflated.zip",
                                           "python_stored.zip", "python_deflated.zip",
                                           "python_zip64.zip"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Cuts the extension, because a dot is not allowed in a test name:
                           // "infozip_zip64.zip" becomes "infozip_zip64".
                           return name.substr(0, name.find('.'));
                         });

using g6test::patchSize;

// An entry written with `real` bytes whose recorded size is then patched to `claimed`. The cases
// go both ways, too small and too large, for stored and for deflated data.
struct SizeClaim {
  const char* what;
  std::size_t real;
  std::uint32_t claimed;
  ZipWriter::Method method;
};

void PrintTo(const SizeClaim& claim, std::ostream* out) {
  *out << claim.what;
}

class SizeClaimTest : public ZipArchiveTest, public ::testing::WithParamInterface<SizeClaim> {};

TEST_P(SizeClaimTest, DataOfAnotherSizeThanTheDirectorySaysIsRefused) {
  const SizeClaim& claim = GetParam();
  Bytes content(claim.real);
  // Small contents repeat 0, 3, 6, 2, 5, 1, 4; the large one is all zeros, so that it packs very
  // tightly.
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = claim.real > 100000 ? 0 : static_cast<std::uint8_t>(i * 31 % 7);
  auto file = dir / "claim.zip";
  {
    // The inner block ends the writer's life before the file is read back and patched.
    auto writer = ZipWriter::create(file);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->addFile("f3/a.movie", content, claim.method).ok());
    ASSERT_TRUE(writer->close().ok());
  }
  Bytes bytes = readAll(file);
  patchSize(bytes, claim.claimed);
  writeAll(file, bytes);

  auto archive = ZipArchive::open(file);
  ASSERT_TRUE(archive.ok()) << archive.error();
  // Shows that the patch took effect, and that opening reports the claimed size without checking
  // it against the data.
  EXPECT_EQ(archive->entries()[0].size, claim.claimed);
  auto inflated = archive->inflate(0, kAny);
  EXPECT_FALSE(inflated.ok());
  std::size_t handedOver = 0;
  auto streamed = archive->inflateTo(0, kAny, [&](std::span<const std::uint8_t> piece) {
    handedOver += piece.size();
    return platform::Status{};
  });
  EXPECT_FALSE(streamed.ok());
  // Pieces may arrive before the failure is known, but never more than the claim in total: at most
  // 1000 bytes of the 16 MiB case. A caller that set aside the listed size is not overrun, and
  // must discard what it got when the call fails.
  EXPECT_LE(handedOver, claim.claimed);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, SizeClaimTest,
    ::testing::Values(SizeClaim{"StoredFewer", 4000, 3000, ZipWriter::Method::Store},
                      SizeClaim{"StoredMore", 4000, 5000, ZipWriter::Method::Store},
                      SizeClaim{"DeflatedFewer", 4000, 3999, ZipWriter::Method::Deflate},
                      SizeClaim{"DeflatedMore", 4000, 4001, ZipWriter::Method::Deflate},
                      // 16 MiB of zeros packed into some 16 KiB, claiming 1000 bytes.
                      SizeClaim{"DeflatedFarMore", std::size_t{16} << 20, 1000,
                                ZipWriter::Method::Deflate}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZipArchiveTest, AnEntryLargerThanTheLimitIsRefusedUnread) {
  auto file = dir / "limit.zip";
  {
    auto writer = ZipWriter::create(file);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->addFile("f3/a.movie", Bytes(2 << 20, 7)).ok());
    ASSERT_TRUE(writer->close().ok());
  }
  auto archive = ZipArchive::open(file);
  ASSERT_TRUE(archive.ok()) << archive.error();
  // The limit is inclusive: the entry has 2097152 bytes, so a limit of 2097151 refuses it and the
  // exact size below lets it through. The refusal leaves the archive usable.
  auto refused = archive->inflate(0, (2 << 20) - 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("more than"), std::string::npos) << refused.error();
  auto read = archive->inflate(0, 2 << 20);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->size(), std::size_t{2} << 20);
}

TEST_F(ZipArchiveTest, MissingFileFailsToOpen) {
  auto archive = ZipArchive::open(dir / "absent.zip");
  ASSERT_FALSE(archive.ok());
  EXPECT_NE(archive.error().find("no such file"), std::string::npos) << archive.error();
}

}  // namespace
