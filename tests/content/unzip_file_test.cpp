#include "content/unzip_file.hpp"

#include "content/streamed_unpack.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "platform/zip/zip_writer.hpp"
#include "tests/content/descriptor_archive.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_patch.hpp"

namespace grade6 {
namespace {

using platform::Bytes;
using platform::ZipWriter;

Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The bitwise CRC-32 that zip uses, in its reflected form: start from all ones, complement at the
// end. `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial
// is applied without a branch.
std::uint32_t crc32(const Bytes& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : data) {
    crc ^= byte;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A zip64 archive of stored entries whose directory may claim any inflated size: what a
// hostile server could send, since no real writer claims 1 EiB for 3 bytes.
struct ClaimedEntry {
  std::string name;
  std::string content;
  // Written as the uncompressed size in both the local header and the directory, while the
  // compressed size is the true content.size(). For a stored entry the two should be equal, so any
  // other value is a contradiction inside the archive.
  std::uint64_t claimedSize;
};

// Lays the archive out in the order a zip has: the local headers with their data, the directory,
// the zip64 end record, its locator, and the classic end record. Offsets are noted while `out`
// grows, because the later records point back at the earlier ones.
Bytes zip64Claiming(const std::vector<ClaimedEntry>& entries) {
  Bytes out;
  // Appends the low `size` bytes of the value, least significant first, as zip stores numbers.
  // put(0x04034b50, 4) gives 50 4b 03 04, which begins with the letters PK. `size` must not exceed
  // 8, or the shift would go past the 64 bits of the value.
  auto put = [&out](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto putText = [&out](const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
  };
  std::vector<std::uint64_t> offsets;
  for (const auto& entry : entries) {
    // Taken before the header is written, so that it is the offset of the header itself, which the
    // directory record needs.
    offsets.push_back(out.size());
    // Signature, version 4.5 (the first with zip64), no flags, method 0 for stored, time 0, and
    // the date 0x21, which is 1 January 1980: year 0, month 1 (1 << 5) and day 1 make 33.
    put(0x04034b50, 4), put(45, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2);
    // The CRC is that of the real content, so the claimed size is the one thing wrong with the
    // entry. Both 32-bit sizes are set to the value that sends a reader to the zip64 extra field.
    put(crc32(bytes(entry.content)), 4), put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4);
    put(entry.name.size(), 2), put(20, 2);
    putText(entry.name);
    // The zip64 extra field: id 1, then 16 bytes that hold the uncompressed size followed by the
    // compressed one. With its own 4 bytes of id and length it makes the 20 announced above.
    put(1, 2), put(16, 2), put(entry.claimedSize, 8), put(entry.content.size(), 8);
    putText(entry.content);
  }
  const std::uint64_t directory = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    put(0x02014b50, 4), put(45, 2), put(45, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2);
    put(crc32(bytes(entry.content)), 4), put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4);
    // The extra field is 28 bytes here, 4 of id and length and 24 of values, because a directory
    // record also carries the local header's offset. The comment length, disk number and
    // attributes are zero.
    put(entry.name.size(), 2), put(28, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4);
    // The 32-bit header offset gives way to the extra field as well, where offsets[i] stands
    // third, after the two sizes.
    put(0xFFFFFFFF, 4);
    putText(entry.name);
    put(1, 2), put(24, 2), put(entry.claimedSize, 8), put(entry.content.size(), 8);
    put(offsets[i], 8);
  }
  // Both values are taken before the end records are appended, so the size covers the directory
  // alone, and end64 is where the zip64 end record starts.
  const std::uint64_t directorySize = out.size() - directory;
  const std::uint64_t end64 = out.size();
  // The 44 is the length of what follows that field: the zip64 end record has 56 bytes, less the 4
  // of its signature and the 8 of this length.
  put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4);
  put(entries.size(), 8), put(entries.size(), 8), put(directorySize, 8), put(directory, 8);
  // The locator has a fixed size and sits right before the classic end record, so a reader that
  // finds the latter can step back to it and from there reach end64.
  put(0x07064b50, 4), put(0, 4), put(end64, 8), put(1, 4);
  // The classic end record holds the largest value in its counts, size and offset, which tells a
  // reader to take them from the zip64 end record.
  put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2);
  put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(0, 2);
  return out;
}

using g6test::patchSize;

const std::filesystem::path kFixtures = G6_ZIP_FIXTURES;

class UnzipFileTest : public ::testing::Test {
 protected:
  // The empty sink keeps the lines out of the test output, while recording keeps them for
  // log.lines() and log.contains(). Recording starts with the fixture and is not reset, so counts
  // of lines add up over several unpacks in one test.
  UnzipFileTest() : storage(dir.path() / "private", dir.path() / "install") {
    log.setSink([](std::string_view) {});
    log.startRecording();
  }

  // Builds an archive in storage from (name, content) pairs; a name ending in "/" is a folder.
  void makeArchive(const std::string& relative,
                   const std::vector<std::pair<std::string, std::string>>& entries,
                   ZipWriter::Method method = ZipWriter::Method::Deflate) {
    // The writer gets a plain path rather than going through storage, so the folder has to be
    // there first.
    std::filesystem::create_directories(storage.privatePath(relative).parent_path());
    auto writer = ZipWriter::create(storage.privatePath(relative));
    ASSERT_TRUE(writer);
    for (const auto& [name, content] : entries) {
      // back() needs a name that is not empty. An ASSERT that fails in this helper ends the helper
      // alone: the calling test goes on, with an incomplete archive.
      if (name.back() == '/')
        ASSERT_TRUE(writer->addFolder(name));
      else
        ASSERT_TRUE(writer->addFile(name, bytes(content), method));
    }
    // Closing writes the directory at the archive's end, so the file is no valid archive before
    // this.
    ASSERT_TRUE(writer->close());
  }
  // Turns a failed read into a text no test writes, so that a comparison fails with a readable
  // message instead of an empty result being dereferenced.
  std::string read(const std::string& relative) {
    auto content = storage.readFile(relative);
    return content ? std::string(content->begin(), content->end()) : "<missing>";
  }
  // Every file and folder under the test's folder, the private and install roots included, so
  // that nothing written outside the target goes unseen.
  std::set<std::string> tree() {
    // Paths are relative to the temporary folder and use forward slashes on every platform, so
    // they can be compared with the literals in treeWith.
    std::set<std::string> paths;
    for (auto it = std::filesystem::recursive_directory_iterator(dir.path());
         it != std::filesystem::recursive_directory_iterator(); ++it)
      paths.insert(std::filesystem::relative(it->path(), dir.path()).generic_string());
    return paths;
  }
  // The expected value for tree(): the folders down to olum, plus the given paths below it. A
  // folder has to be named as well as its files: {"f3", "f3/ok.movie"} adds two paths. As the
  // comparison is exact, a leftover archive, staging folder or journal fails the test.
  std::set<std::string> treeWith(std::initializer_list<std::string> extra) {
    std::set<std::string> paths = {"private", "private/orvin", "private/orvin/grd06",
                                   "private/orvin/grd06/olum"};
    for (const auto& path : extra) paths.insert("private/orvin/grd06/olum/" + path);
    return paths;
  }
  // The archive in storage taken as a download's body, unpacked while it arrives in pieces of
  // `piece` bytes; the archive's file is gone first, as no download writes one.
  platform::Status streamed(const std::string& archive, const UnpackLimits& limits = {},
                            std::size_t piece = 64 << 10) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a Status.
    auto content = storage.readFile(archive);
    EXPECT_TRUE(content) << content.error();
    EXPECT_TRUE(storage.removeFile(archive));
    return unpackArriving(storage, log, archive, *content, "olum", "orvin/grd06/olum/f3", limits,
                          piece);
  }
  // rfind with position 0 can match only at the start of the line, so this counts lines that begin
  // with the prefix, over all that was logged since the fixture was made.
  long failureLines() {
    return std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
      return line.rfind("unzip failed: ", 0) == 0;
    });
  }

  // The order of these members matters: storage is built from dir.path(), so dir has to be made
  // first, and being first it is also destroyed last, after storage.
  g6test::TempDir dir;
  platform::Storage storage;
  platform::DebugLog log;
};

TEST_F(UnzipFileTest, WritesEveryEntryUnderTheTargetAndDeletesTheArchive) {
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"f3/", ""}, {"f3/o_f3_a1.movie", "animation"}, {"f3/o_f3_i1.movie", "exercise"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_a1.movie"), "animation");
  EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_i1.movie"), "exercise");
  EXPECT_FALSE(storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_TRUE(log.contains("DIR  --->f3/"));
  // The two files of the archive give two FILE lines. The folder entry has its own DIR line and is
  // not counted here.
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.rfind("FILE --->f3/", 0) == 0; }),
            2);
  // Only the lesson folder is left: no staging folder beside it.
  int children = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(storage.privatePath("orvin/grd06/olum")))
    ++children;
  EXPECT_EQ(children, 1);
}

// With an empty target the entry tashvigh/t1.movie lands in orvin/grd06, the folder that olum is
// put under in the other tests, and not at the top of the private root.
TEST_F(UnzipFileTest, EmptyTargetMeansTheStorageRoot) {
  makeArchive("orvin/grd06/tashvigh.zip", {{"tashvigh/t1.movie", "well done"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/tashvigh.zip", "", "orvin/grd06/tashvigh"));
  EXPECT_EQ(read("orvin/grd06/tashvigh/t1.movie"), "well done");
}

// The two unpack routines: of an archive file (the shared packs), and of a body as it arrives
// (a lesson download).
enum class Routine { ArchiveFile, Streamed };

void PrintTo(Routine routine, std::ostream* os) {
  *os << (routine == Routine::Streamed ? "Streamed" : "ArchiveFile");
}

class BothRoutinesTest : public UnzipFileTest, public ::testing::WithParamInterface<Routine> {
 protected:
  platform::Status unpack(const std::string& archive) {
    return GetParam() == Routine::Streamed
               ? streamed(archive)
               : unzipFile(storage, log, archive, "olum", "orvin/grd06/olum/f3");
  }
};

INSTANTIATE_TEST_SUITE_P(Routines, BothRoutinesTest,
                         ::testing::Values(Routine::ArchiveFile, Routine::Streamed),
                         [](const auto& info) {
                           return info.param == Routine::Streamed ? "Streamed" : "ArchiveFile";
                         });

// A ready lesson is whole after a power cut: everything unpacked is on the disk before the
// renames that make the marker appear, and every folder that took a rename is flushed after it.
// Without it a lesson could look ready with short or empty files, and never be fetched again.
TEST_P(BothRoutinesTest, TheUnpackedTreeIsFlushedBeforeItMovesInAndTheFoldersAfter) {
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3/old.movie", bytes("old")));
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"f3/", ""}, {"f3/a.movie", "a"}, {"f3/pics/p.movie", "p"}});
  std::vector<std::pair<std::string, std::filesystem::path>> events;
  storage.setFileEvents([&](std::string_view what, const std::filesystem::path& path) {
    events.emplace_back(std::string(what), path);
  });
  ASSERT_TRUE(unpack("orvin/grd06/olum/f3.zip"));

  const auto staging = storage.privatePath("orvin/grd06/olum/.f3.zip.unpacking");
  auto firstRename =
      std::find_if(events.begin(), events.end(), [](const auto& e) { return e.first == "rename"; });
  ASSERT_NE(firstRename, events.end());
  std::set<std::filesystem::path> flushedBefore;
  for (auto e = events.begin(); e != firstRename; ++e)
    if (e->first == "sync") flushedBefore.insert(e->second);
  for (const char* staged : {"", "f3", "f3/a.movie", "f3/pics", "f3/pics/p.movie"})
    EXPECT_TRUE(flushedBefore.count(std::string(staged).empty() ? staging : staging / staged))
        << staged;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].first != "rename") continue;
    const auto folder = events[i].second.parent_path();
    bool flushedAfter = false;
    for (std::size_t k = i + 1; k < events.size(); ++k)
      flushedAfter |= events[k].first == "sync" && events[k].second == folder;
    EXPECT_TRUE(flushedAfter) << events[i].second;
  }
  EXPECT_EQ(read("orvin/grd06/olum/f3/old.movie"), "old");
  EXPECT_EQ(read("orvin/grd06/olum/f3/pics/p.movie"), "p");
}

TEST_F(UnzipFileTest, UnpackingOverALessonFolderReplacesSameNamesAndKeepsTheRest) {
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3/old.movie", bytes("old")));
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3/o_f3_a1.movie", bytes("first")));
  makeArchive("orvin/grd06/olum/f3.zip", {{"f3/o_f3_a1.movie", "second"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_a1.movie"), "second");
  EXPECT_EQ(read("orvin/grd06/olum/f3/old.movie"), "old");
}

TEST_F(UnzipFileTest, EntriesThatWouldLeaveTheTargetAreCountedAndNotWritten) {
  // One name for each way out: a step up at the start, an absolute path, a step down followed by
  // two up (f3/../../y ends one above the target), a backslash as separator, and a drive letter.
  // The last entry is sound and has to be written all the same.
  makeArchive("orvin/grd06/olum/f3.zip", {{"../x", "up"},
                                          {"/etc/x", "abs"},
                                          {"f3/../../y", "up2"},
                                          {"..\\z", "back"},
                                          {"C:/w", "drive"},
                                          {"f3/ok.movie", "ok"}});
  {
    // Built with the writer directly, as makeArchive can only add files and folders.
    auto writer = ZipWriter::create(storage.privatePath("orvin/grd06/olum/f4.zip"));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->addSymbolicLink("f4/link", "/etc/passwd"));
    ASSERT_TRUE(writer->addFile("f4/ok.movie", bytes("ok")));
    ASSERT_TRUE(writer->close());
  }
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3"));
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/f4.zip", "olum", "orvin/grd06/olum/f4"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/ok.movie"), "ok");
  EXPECT_EQ(read("orvin/grd06/olum/f4/ok.movie"), "ok");
  // The tree starts at the temporary folder, so an entry written beside or above olum would show
  // up here, and so would an archive that was not deleted.
  EXPECT_EQ(tree(), treeWith({"f3", "f3/ok.movie", "f4", "f4/ok.movie"}));
  // Five refused names from the first archive and one symbolic link from the second.
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.rfind("SKIP --->", 0) == 0; }),
            6);
}

TEST_F(UnzipFileTest, StreamedEntriesThatWouldLeaveTheTargetAndLinksAreNotWritten) {
  makeArchive("orvin/grd06/olum/f3.zip", {{"../x", "up"},
                                          {"/etc/x", "abs"},
                                          {"f3/../../y", "up2"},
                                          {"..\\z", "back"},
                                          {"C:/w", "drive"},
                                          {"f3/ok.movie", "ok"}});
  ASSERT_TRUE(streamed("orvin/grd06/olum/f3.zip"));
  {
    // The same archive name again, since streamed() has a fixed lesson folder and has removed the
    // first archive. This one unpacks over the f3 that the first left, which is why ok.movie and
    // more.movie are both expected below.
    auto writer = ZipWriter::create(storage.privatePath("orvin/grd06/olum/f3.zip"));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->addSymbolicLink("f3/link", "/etc/passwd"));
    ASSERT_TRUE(writer->addFile("f3/more.movie", bytes("more")));
    ASSERT_TRUE(writer->close());
  }
  ASSERT_TRUE(streamed("orvin/grd06/olum/f3.zip"));
  EXPECT_EQ(read("orvin/grd06/olum/f3/ok.movie"), "ok");
  EXPECT_EQ(read("orvin/grd06/olum/f3/more.movie"), "more");
  EXPECT_EQ(tree(), treeWith({"f3", "f3/ok.movie", "f3/more.movie"}));
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.rfind("SKIP --->", 0) == 0; }),
            6);
  EXPECT_TRUE(log.contains("SKIP --->f3/link"));
}

// What a one-entry-at-a-time unpack logs for these entries (name, content; "/" ends a folder),
// up to and with entry `last`.
std::vector<std::string> linesInOrder(
    const std::vector<std::pair<std::string, std::string>>& entries, ZipWriter::Method method,
    std::size_t last = ~std::size_t{0}) {
  // The default for `last` is the largest size_t, which no index passes, so without it every entry
  // gets its line.
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < entries.size() && i <= last; ++i) {
    const auto& name = entries[i].first;
    // Checked before the folder case, so a refused name that ends in a slash gives a SKIP line and
    // not a DIR line.
    if (escapesTarget(name))
      lines.push_back("SKIP --->" + name);
    else if (name.back() == '/')
      lines.push_back("DIR  --->" + name);
    else
      lines.push_back("FILE --->" + name + "(" + (method == ZipWriter::Method::Store ? "1" : "?") +
                      ")");
  }
  return lines;
}

// Log lines with the rate of deflated entries replaced by "?": it depends on zlib's output.
std::vector<std::string> withoutRates(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    // The last parenthesis is taken, so one inside an entry's name does no harm.
    auto open = line.rfind('(');
    // A rate of exactly (1) is left as it is, so for stored entries the rate is still compared and
    // not wiped out.
    bool deflated =
        line.rfind("FILE --->", 0) == 0 && open != std::string::npos && line.substr(open) != "(1)";
    out.push_back(deflated ? line.substr(0, open) + "(?)" : line);
  }
  return out;
}

// Many entries of very different sizes, so that the workers finish them out of order.
std::vector<std::pair<std::string, std::string>> manyEntries() {
  // Makes 253 entries: six folders with one folder entry, 40 files and one refused name each, and
  // then the marker.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int folder = 0; folder < 6; ++folder) {
    std::string name = "f3/p" + std::to_string(folder) + "/";
    entries.emplace_back(name, "");
    for (int file = 0; file < 40; ++file) {
      // Files 0, 7, 14, 21, 28 and 35 have 300000 to 335000 bytes and the rest stay small: file 1
      // has 47 and file 39 has 1453. Large ones thus stand right before small ones that are done
      // much sooner.
      std::size_t size = file % 7 == 0 ? 300000 + 1000 * file : 10 + 37 * file;
      std::string content(size, static_cast<char>('a' + (folder * 40 + file) % 26));
      // The running number tells apart files that would otherwise be equal: with the same size and
      // a letter that repeats every 26 files, data written to the wrong name could go unnoticed.
      content += std::to_string(folder * 40 + file);
      entries.emplace_back(name + "m" + std::to_string(file) + ".movie", content);
      // A refused name in the middle of each folder, so the SKIP lines have to fall into place
      // between the FILE lines too.
      if (file == 20) entries.emplace_back("../p" + std::to_string(folder), "up");
    }
  }
  entries.emplace_back("f3/o_f3_a1.movie", "marker");
  return entries;
}

// The parameter is the value given to limits.workers.
class ManyEntriesTest : public UnzipFileTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ManyEntriesTest, LogsInArchiveOrderAndWritesEveryEntry) {
  const auto entries = manyEntries();
  makeArchive("orvin/grd06/olum/f3.zip", entries);
  UnpackLimits limits;
  limits.workers = GetParam();
  ASSERT_TRUE(
      unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3", limits));
  EXPECT_EQ(withoutRates(log.lines()), linesInOrder(entries, ZipWriter::Method::Deflate));
  for (const auto& [name, content] : entries) {
    // Refused names and folders have no file content to compare.
    if (escapesTarget(name) || name.back() == '/') continue;
    ASSERT_EQ(read("orvin/grd06/olum/" + name), content) << name;
  }
}

TEST_P(ManyEntriesTest, StreamedLogsInArchiveOrderAfterTheBodyAndWritesEveryEntry) {
  const auto entries = manyEntries();
  makeArchive("orvin/grd06/olum/f3.zip", entries);
  UnpackLimits limits;
  limits.workers = GetParam();
  // Pieces of 1000 bytes end wherever they happen to, inside headers as well as data, so the
  // unpack has to carry a half-read entry from one piece to the next.
  ASSERT_TRUE(streamed("orvin/grd06/olum/f3.zip", limits, 1000));
  auto expected = linesInOrder(entries, ZipWriter::Method::Deflate);
  // The line about the written file comes first, before the line of any entry, although entries
  // can be unpacked while the body is still arriving.
  expected.insert(expected.begin(), "The file is written.");
  EXPECT_EQ(withoutRates(log.lines()), expected);
  for (const auto& [name, content] : entries) {
    if (escapesTarget(name) || name.back() == '/') continue;
    ASSERT_EQ(read("orvin/grd06/olum/" + name), content) << name;
  }
}

// Many entries, then two that write the same file: the first large and the second small, so that
// side by side the second would be done first.
std::vector<std::pair<std::string, std::string>> manyEntriesAndOneFileTwice() {
  auto entries = manyEntries();
  // 8 MiB of one character against a single byte for the entry after it.
  entries.emplace_back("f3/p0/same.movie", std::string(8 << 20, '1'));
  // The extra "./" makes the two names differ as text while they mean the same path, so comparing
  // the names as they stand would not show that the entries collide.
  entries.emplace_back("f3/p0/./same.movie", "2");
  return entries;
}

// Entries that write the same file, among many others: the last one wins, as it does when one
// entry is written after the other.
TEST_P(ManyEntriesTest, OfEntriesForTheSameFileTheLastOneWins) {
  const auto entries = manyEntriesAndOneFileTwice();
  makeArchive("orvin/grd06/olum/f3.zip", entries);
  UnpackLimits limits;
  limits.workers = GetParam();
  ASSERT_TRUE(
      unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3", limits));
  EXPECT_EQ(read("orvin/grd06/olum/f3/p0/same.movie"), "2");
}

TEST_P(ManyEntriesTest, StreamedOfEntriesForTheSameFileTheLastOneWins) {
  const auto entries = manyEntriesAndOneFileTwice();
  makeArchive("orvin/grd06/olum/f3.zip", entries);
  UnpackLimits limits;
  limits.workers = GetParam();
  ASSERT_TRUE(streamed("orvin/grd06/olum/f3.zip", limits));
  EXPECT_EQ(read("orvin/grd06/olum/f3/p0/same.movie"), "2");
}

// Every deflated entry's sizes after its data, as a writer into a pipe has them: inflated here,
// and written by the writers when there are any.
TEST_P(ManyEntriesTest, StreamedWithDataDescriptorsLogsInArchiveOrderAndTheLastOfANameWins) {
  auto entries = manyEntriesAndOneFileTwice();
  makeArchive("orvin/grd06/olum/f3.zip", entries);
  const Bytes honest = *storage.readFile("orvin/grd06/olum/f3.zip");
  // The rewritten archive replaces the first one, and streamed() reads it back as the body.
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip", g6test::withDataDescriptors(honest)));
  UnpackLimits limits;
  limits.workers = GetParam();
  ASSERT_TRUE(streamed("orvin/grd06/olum/f3.zip", limits, 1000));
  auto expected = linesInOrder(entries, ZipWriter::Method::Deflate);
  expected.insert(expected.begin(), "The file is written.");
  EXPECT_EQ(withoutRates(log.lines()), expected);
  // The last two entries write one file, so the content of the first can no longer be read back.
  // Both are dropped from the loop, and the file is checked by itself after it. This has to come
  // after `expected` is made, as both still have their log lines.
  entries.pop_back();
  entries.pop_back();
  for (const auto& [name, content] : entries) {
    if (escapesTarget(name) || name.back() == '/') continue;
    ASSERT_EQ(read("orvin/grd06/olum/" + name), content) << name;
  }
  EXPECT_EQ(read("orvin/grd06/olum/f3/p0/same.movie"), "2");
}

INSTANTIATE_TEST_SUITE_P(Workers, ManyEntriesTest, ::testing::Values(1u, 4u, 0u),
                         [](const auto& info) {
                           return info.param == 1   ? "one_worker"
                                  : info.param == 4 ? "four_workers"
                                                    : "workers_by_the_cores";
                         });

// Two broken entries: the earlier one, large and slow, is reported, however soon the later
// one fails; the log stops at it and nothing of the archive is kept.
struct LaterFault {
  // Picks the later fault: "corrupt" breaks the content of f3/small.movie, while any other text
  // adds a folder whose name is too long. It is also the first part of the test's name.
  const char* what;
  // Chooses storeAndUnpack over unzipFile, and says that the log begins with the line about the
  // written file.
  bool inMemory;
  // Takes precedence over inMemory when the route is chosen. A streamed case still has to set
  // inMemory as well, because that flag is what adds the first log line to the expected ones.
  bool streamed = false;
};

class FirstFailureTest : public UnzipFileTest, public ::testing::WithParamInterface<LaterFault> {};

TEST_P(FirstFailureTest, TheFirstBrokenEntryInArchiveOrderIsReported) {
  const std::string archive = "orvin/grd06/olum/f3.zip";
  const std::string later = GetParam().what;
  // The payloads end in texts found nowhere else in the archive, which the search below uses to
  // find them.
  const std::string bigPayload = std::string(3 << 20, 'x') + "big-end";
  const std::string smallPayload = std::string(2000, 'y') + "small-end";
  std::vector<std::pair<std::string, std::string>> entries = {{"f3/", ""}};
  for (int i = 0; i < 30; ++i) entries.emplace_back("f3/a" + std::to_string(i) + ".movie", "a");
  entries.emplace_back("f3/big.movie", bigPayload);
  // The folder has index 0, a0 to a29 have 1 to 30, and big.movie has 31, so the expected log
  // holds 32 entry lines.
  const std::size_t firstBroken = entries.size() - 1;
  for (int i = 0; i < 30; ++i) entries.emplace_back("f3/b" + std::to_string(i) + ".movie", "b");
  if (later == "corrupt")
    entries.emplace_back("f3/small.movie", smallPayload);
  else  // a folder that cannot be made: a name longer than any file system takes
    entries.emplace_back("f3/" + std::string(300, 'n') + "/", "");
  entries.emplace_back("f3/o_f3_a1.movie", "marker");
  // Stored, so that the payloads stand in the archive byte for byte and one of them can be changed
  // in place.
  makeArchive(archive, entries, ZipWriter::Method::Store);

  Bytes content = *storage.readFile(archive);
  for (const std::string* payload : {&bigPayload, &smallPayload}) {
    // With the folder fault there is no small.movie to break.
    if (payload == &smallPayload && later != "corrupt") continue;
    const std::string end = payload == &bigPayload ? "big-end" : "small-end";
    auto at = std::search(content.begin(), content.end(), end.begin(), end.end());
    ASSERT_NE(at, content.end());
    at[0] ^= 1;  // the CRC no longer matches
  }
  ASSERT_TRUE(storage.writeFile(archive, content));

  UnpackLimits limits;
  // Several workers, so that the later, smaller fault can be met while big.movie is still being
  // checked.
  limits.workers = 4;
  auto unpacked =
      GetParam().streamed ? streamed(archive, limits)
      : GetParam().inMemory
          ? storeAndUnpack(storage, log, archive, content, "olum", "orvin/grd06/olum/f3", limits)
          : unzipFile(storage, log, archive, "olum", "orvin/grd06/olum/f3", limits);
  ASSERT_FALSE(unpacked);
  EXPECT_EQ(unpacked.error(), "f3/big.movie: CRC mismatch");
  // Up to and with the broken entry, which still gets its FILE line. Nothing that follows it in
  // the archive may be logged, even if a worker had already finished it.
  std::vector<std::string> expected = linesInOrder(entries, ZipWriter::Method::Store, firstBroken);
  if (GetParam().inMemory) expected.insert(expected.begin(), "The file is written.");
  expected.push_back("unzip failed: orvin/grd06/olum/f3.zip: f3/big.movie: CRC mismatch");
  EXPECT_EQ(log.lines(), expected);
  EXPECT_EQ(tree(), treeWith({}));
}

INSTANTIATE_TEST_SUITE_P(Faults, FirstFailureTest,
                         ::testing::Values(LaterFault{"corrupt", false},
                                           LaterFault{"folder", false}, LaterFault{"corrupt", true},
                                           LaterFault{"corrupt", true, true}),
                         [](const auto& info) {
                           // Gives names such as corruptFromFile and corruptStreamed. They have to
                           // differ within the suite, and `what` alone would give "corrupt" three
                           // times.
                           return std::string(info.param.what) + (info.param.streamed ? "Streamed"
                                                                  : info.param.inMemory
                                                                      ? "InMemory"
                                                                      : "FromFile");
                         });

TEST(EscapesTargetTest, AbsoluteAndParentSegments) {
  // Either slash separates segments, and an empty name is refused as well. a/../b is refused
  // although it would end inside the target: a ".." segment is enough, wherever the path leads.
  for (const char* bad : {"../x", "/etc/x", "\\x", "a/../b", "a\\..\\b", "C:/x", "..", ""})
    EXPECT_TRUE(escapesTarget(bad)) << bad;
  // Only a whole segment of two dots counts, so a..b, three dots and a hidden file pass.
  for (const char* good : {"f3/", "f3/a.movie", "a..b/c", "...", "f3/.hidden"})
    EXPECT_FALSE(escapesTarget(good)) << good;
}

class BrokenArchiveTest : public UnzipFileTest,
                          public ::testing::WithParamInterface<const char*> {};

// Builds one kind of broken archive, then unpacks the same bytes by all three routes. Each time
// the unpack has to fail, leave nothing but the parent folders, and add exactly one failure line,
// so the count runs 1, 2 and then one more for each streamed round.
TEST_P(BrokenArchiveTest, IsDeletedAndLeavesNothingThatLooksReady) {
  const std::string kind = GetParam();
  const std::string archive = "orvin/grd06/olum/f3.zip";
  UnpackLimits limits;
  // A part of the expected error, set by the two kinds about free space, where the full text
  // depends on the disk and cannot be written down here.
  std::string why = "";
  std::string entryFault;  // the whole reason, for a fault of one entry: it names the entry once
  if (kind == "empty") {
    auto writer = ZipWriter::create(storage.privatePath(archive));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->close());
    // Closing a writer without entries need not leave a file. If there is none, a file of no bytes
    // takes its place, so the unpack has something to read in both cases.
    if (!storage.exists(archive)) {
      ASSERT_TRUE(storage.writeFile(archive, {}));
    }
  } else if (kind == "garbage") {
    ASSERT_TRUE(storage.writeFile(archive, bytes("this is no archive at all")));
  } else if (kind == "otherFolder") {
    // The entries themselves are sound, but none of them lies under f3, so the path that marks the
    // lesson as ready would not appear.
    makeArchive(archive, {{"f4/", ""}, {"f4/a.movie", "a"}, {"a.movie", "loose"}});
  } else if (kind == "allSkipped") {
    makeArchive(archive, {{"../f3/a.movie", "a"}, {"/f3/b.movie", "b"}});
  } else if (kind == "overLimit") {
    makeArchive(archive, {{"f3/", ""}, {"f3/big.movie", std::string(2 << 20, 'b')}});
    // One byte below the entry's 2 MiB: 2097152 against a limit of 2097151, so the limit is tested
    // right at its edge.
    limits.maxEntryBytes = (2 << 20) - 1;
    entryFault = "f3/big.movie: entry of 2097152 bytes, more than 2097151";
  } else if (kind == "bomb") {
    // The limits are left at their defaults here, and the expected text shows the default for one
    // entry: 268435456 bytes, or 256 MiB, against 3 GiB.
    ASSERT_TRUE(storage.writeFile(archive, *platform::readWholeFile(kFixtures / "bomb_3gib.zip")));
    entryFault = "f3/zeros.movie: entry of 3221225472 bytes, more than 268435456";
  } else if (kind == "claimsFewer" || kind == "claimsMore") {
    makeArchive(archive, {{"f3/a.movie", std::string(4000, 'a')}});
    auto content = *storage.readFile(archive);
    // One byte off in either direction from the true 4000, so a size that is too small and one
    // that is too large both have to be noticed.
    patchSize(content, kind == "claimsFewer" ? 3999 : 4001);
    ASSERT_TRUE(storage.writeFile(archive, content));
    entryFault = "f3/a.movie: size differs from the directory";
  } else if (kind == "noSpace" || kind == "noSpaceTogether") {
    auto free = storage.availableBytes();
    ASSERT_TRUE(free) << free.error();
    // Lifts the limit on one entry out of the way, as the huge claims would otherwise fail there
    // and never reach the check of free space.
    limits.maxEntryBytes = ~std::uint64_t{0};
    std::vector<ClaimedEntry> entries = {{"f3/a.movie", "abc", std::uint64_t{1} << 60}};
    // Each claim is 3/5 of the free space and would fit alone, but the two make 6/5. Dividing
    // before multiplying keeps the product from overflowing.
    if (kind == "noSpaceTogether")
      entries = {{"f3/a.movie", "abc", *free / 5 * 3}, {"f3/b.movie", "def", *free / 5 * 3}};
    ASSERT_TRUE(storage.writeFile(archive, zip64Claiming(entries)));
    why = "are free";
  } else {
    // What remains is "corrupt" and "truncated". The entries are stored, so the payload can be
    // found and changed in the archive.
    std::string payload(4000, 'a');
    makeArchive(archive, {{"f3/", ""}, {"f3/first.movie", "fine"}, {"f3/second.movie", payload}},
                ZipWriter::Method::Store);
    auto content = *storage.readFile(archive);
    if (kind == "corrupt") {
      auto at = std::search(content.begin(), content.end(), payload.begin(), payload.begin() + 100);
      ASSERT_NE(at, content.end());
      at[50] = 'b';  // the CRC no longer matches
      entryFault = "f3/second.movie: CRC mismatch";
    } else {
      // Half of the archive ends within the data of second.movie, so the directory at the end is
      // gone too.
      content.resize(content.size() / 2);
    }
    ASSERT_TRUE(storage.writeFile(archive, content));
  }
  // Read before the first unpack, which deletes the archive, because the other two routes need the
  // same bytes.
  const Bytes content = *storage.readFile(archive);
  auto unpacked = unzipFile(storage, log, archive, "olum", "orvin/grd06/olum/f3", limits);
  ASSERT_FALSE(unpacked);
  EXPECT_NE(unpacked.error().find(why), std::string::npos) << unpacked.error();
  if (!entryFault.empty()) {
    EXPECT_EQ(unpacked.error(), entryFault);
  }
  // No lesson folder, no staging folder, no archive, nothing else.
  EXPECT_EQ(tree(), treeWith({}));
  EXPECT_EQ(failureLines(), 1);
  EXPECT_TRUE(log.contains("unzip failed: " + archive + ": " + unpacked.error()));

  // The same bytes as a downloaded body, read in memory: the same failure, and nothing kept.
  auto stored =
      storeAndUnpack(storage, log, archive, content, "olum", "orvin/grd06/olum/f3", limits);
  ASSERT_FALSE(stored);
  if (why == "are free") {  // the free space has moved on meanwhile
    EXPECT_NE(stored.error().find(why), std::string::npos) << stored.error();
  } else {
    EXPECT_EQ(stored.error(), unpacked.error());
  }
  EXPECT_EQ(tree(), treeWith({}));
  EXPECT_EQ(failureLines(), 2);

  // The same bytes unpacked while they arrive: a fault of one entry reads the same, and
  // nothing is kept.
  int streamedFailures = 0;
  // A piece of 13 bytes is shorter than the 30 fixed bytes of a local header, so no header arrives
  // whole.
  for (std::size_t piece : {std::size_t{1} << 16, std::size_t{13}}) {
    if (piece == 13 && content.size() > (std::size_t{1} << 20)) continue;  // the bomb
    SCOPED_TRACE(piece);
    ASSERT_TRUE(storage.writeFile(archive, content));
    auto arrived = streamed(archive, limits, piece);
    ASSERT_FALSE(arrived);
    // Counts the rounds that really ran, since a large archive skips the small pieces and the
    // final count of failure lines depends on it.
    ++streamedFailures;
    // Streamed, the space is counted entry by entry: the first entry's own lie (3 bytes
    // stored for a claimed 3/5 of the disk) is met before the second entry's claim.
    const std::string streamedWhy =
        kind == "noSpaceTogether" ? "f3/a.movie: size differs from the directory" : why;
    EXPECT_NE(arrived.error().find(streamedWhy), std::string::npos) << arrived.error();
    if (!entryFault.empty()) {
      EXPECT_EQ(arrived.error(), entryFault);
    }
    EXPECT_EQ(tree(), treeWith({}));
    EXPECT_TRUE(log.contains("unzip failed: " + archive + ": " + arrived.error()));
  }
  EXPECT_EQ(failureLines(), 2 + streamedFailures);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenArchiveTest,
                         ::testing::Values("empty", "garbage", "corrupt", "truncated",
                                           "otherFolder", "allSkipped", "overLimit", "bomb",
                                           "claimsFewer", "claimsMore", "noSpace",
                                           "noSpaceTogether"),
                         g6test::byText);

TEST_F(UnzipFileTest, UnpacksArchivesOfOtherWriters) {
  // What the fixtures hold (make.sh).
  std::string animation, exercise;
  for (int i = 0; i < 200; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "frame %04d of the animation\n", i);
    animation += line;
  }
  for (int i = 0; i < 256; ++i) exercise += static_cast<char>(i);
  for (const char* fixture :
       {"infozip.zip", "infozip_nodirs.zip", "infozip_zip64.zip", "bsdtar_stored.zip",
        "bsdtar_deflated.zip", "python_stored.zip", "python_deflated.zip", "python_zip64.zip",
        "infozip_folder_after_a_file.zip", "bsdtar_folder_after_a_file.zip",
        "python_folder_with_data.zip"}) {
    SCOPED_TRACE(fixture);
    ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip",
                                  *platform::readWholeFile(kFixtures / fixture)));
    auto unpacked =
        unzipFile(storage, log, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3");
    ASSERT_TRUE(unpacked) << unpacked.error();
    EXPECT_EQ(tree(), treeWith({"f3", "f3/o_f3_a1.movie", "f3/o_f3_i1.movie"}));
    EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_a1.movie").size(), 5600u);
    EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_i1.movie").size(), 256u);
    ASSERT_TRUE(storage.removeAll("orvin/grd06/olum/f3"));
    // Streamed, whatever the pieces the body comes in.
    const Bytes content = *platform::readWholeFile(kFixtures / fixture);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, content.size()}) {
      SCOPED_TRACE(piece);
      ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip", content));
      auto arrived = streamed("orvin/grd06/olum/f3.zip", {}, piece);
      ASSERT_TRUE(arrived) << arrived.error();
      EXPECT_EQ(tree(), treeWith({"f3", "f3/o_f3_a1.movie", "f3/o_f3_i1.movie"}));
      EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_a1.movie"), animation);
      EXPECT_EQ(read("orvin/grd06/olum/f3/o_f3_i1.movie"), exercise);
      ASSERT_TRUE(storage.removeAll("orvin/grd06/olum/f3"));
    }
  }
}

TEST_F(UnzipFileTest, AModuleArchiveIsReadyByItsModuleFile) {
  // Here the path that marks the module as ready is the unpacked file itself and not a folder, and
  // the target has two levels.
  makeArchive("orvin/grd06/olum/sher/sh_f5_a1.movie.zip", {{"sh_f5_a1.movie", "module"}});
  ASSERT_TRUE(unzipFile(storage, log, "orvin/grd06/olum/sher/sh_f5_a1.movie.zip", "olum/sher",
                        "orvin/grd06/olum/sher/sh_f5_a1.movie"));
  EXPECT_EQ(read("orvin/grd06/olum/sher/sh_f5_a1.movie"), "module");
  EXPECT_EQ(tree(), treeWith({"sher", "sher/sh_f5_a1.movie"}));
}

TEST_F(UnzipFileTest, EveryFailureOfStoreAndUnpackLogsOneLine) {
  // The write fails: a file stands where the archive's folder should be.
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum", bytes("not a folder")));
  // The body does not matter in this call, because storing it fails first. That is why the line
  // about the written file must be missing afterwards.
  EXPECT_FALSE(storeAndUnpack(storage, log, "orvin/grd06/olum/f3.zip", bytes("PK"), "olum",
                              "orvin/grd06/olum/f3"));
  EXPECT_EQ(failureLines(), 1);
  EXPECT_FALSE(log.contains("The file is written."));
  // The unpack fails.
  EXPECT_FALSE(storeAndUnpack(storage, log, "orvin/grd06/f3.zip", bytes("no archive"), "",
                              "orvin/grd06/f3"));
  EXPECT_EQ(failureLines(), 2);
  EXPECT_TRUE(log.contains("The file is written."));
}

// The archive's file is written while its bytes are unpacked: a write that fails ends the
// unpack with that one line, even when the entries themselves were fine.
TEST_F(UnzipFileTest, AnArchiveThatCannotBeStoredIsNotUnpacked) {
  makeArchive("orvin/grd06/olum/f3.zip", manyEntries());
  const Bytes content = *storage.readFile("orvin/grd06/olum/f3.zip");
  ASSERT_TRUE(storage.removeFile("orvin/grd06/olum/f3.zip"));
  ASSERT_TRUE(storage.makeFolder("orvin/grd06/olum/f3.zip"));  // nothing can replace a folder
  UnpackLimits limits;
  limits.workers = 4;
  auto stored = storeAndUnpack(storage, log, "orvin/grd06/olum/f3.zip", content, "olum",
                               "orvin/grd06/olum/f3", limits);
  ASSERT_FALSE(stored);
  // Compares the whole log, so the entries that were unpacked well must not have left lines
  // either.
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"unzip failed: orvin/grd06/olum/f3.zip: " + stored.error()});
  // The folder that stood in the way is still there, and the staging folder is gone.
  EXPECT_EQ(tree(), treeWith({"f3.zip"}));
}

TEST_F(UnzipFileTest, AnEntryThatCannotBeWrittenFailsTheUnpack) {
  // A file where the subject folder should be: nothing can be created under it.
  makeArchive("orvin/grd06/f3.zip", {{"f3/a.movie", "a"}});
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum", bytes("not a folder")));
  // The archive lies in grd06, beside the file named olum, so it can be read there while nothing
  // can be made below its target.
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum.zip", *storage.readFile("orvin/grd06/f3.zip")));
  EXPECT_FALSE(unzipFile(storage, log, "orvin/grd06/olum.zip", "olum", "orvin/grd06/olum/f3"));
  // The file in the way must not be replaced or removed by the failed unpack.
  EXPECT_EQ(read("orvin/grd06/olum"), "not a folder");
}

// Reads a little-endian number. There is no bounds check, so four bytes have to exist from `at`
// on. Each byte is widened to an unsigned type first, since a byte of 128 or more shifted by 24
// would not fit a signed int.
std::uint32_t le32At(const Bytes& zip, std::size_t at) {
  return std::uint32_t{zip[at]} | std::uint32_t{zip[at + 1]} << 8 |
         std::uint32_t{zip[at + 2]} << 16 | std::uint32_t{zip[at + 3]} << 24;
}
void put32At(Bytes& zip, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The archive with its directory's records edited (an archive without a comment or zip64).
Bytes withDirectory(const Bytes& zip, const std::function<void(std::vector<Bytes>&)>& edit) {
  // Without a comment the end record is the last 22 bytes, so it can be found by counting back
  // from the end. Its offset 16 holds the start of the directory.
  const std::size_t end = zip.size() - 22;
  const std::size_t directory = le32At(zip, end + 16);
  std::vector<Bytes> records;
  for (std::size_t at = directory; at < end;) {
    // A record has 46 fixed bytes, followed by the name, the extra field and the comment, whose
    // lengths stand at 28, 30 and 32.
    const std::size_t length = 46 + (zip[at + 28] | zip[at + 29] << 8) +
                               (zip[at + 30] | zip[at + 31] << 8) +
                               (zip[at + 32] | zip[at + 33] << 8);
    records.emplace_back(zip.begin() + at, zip.begin() + at + length);
    at += length;
  }
  edit(records);
  Bytes out(zip.begin(), zip.begin() + directory);
  for (const Bytes& record : records) out.insert(out.end(), record.begin(), record.end());
  Bytes tail(zip.begin() + end, zip.end());
  // Updates both entry counts, for this disk and in total. Only the low byte is set and the high
  // one is cleared, so this holds for up to 255 records.
  tail[8] = tail[10] = static_cast<std::uint8_t>(records.size());
  tail[9] = tail[11] = 0;
  // The directory starts where it did before, so its size at 12 has to be corrected but its offset
  // at 16 stays right. The end record then agrees with the edited directory.
  put32At(tail, 12, static_cast<std::uint32_t>(out.size() - directory));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

class DirectoryDisagreesTest : public UnzipFileTest,
                               public ::testing::WithParamInterface<const char*> {};

// The local headers and the data are sound, each entry's CRC matches its own header; only the
// directory tells another story. Streamed, that is found at the end, and nothing is kept.
TEST_P(DirectoryDisagreesTest, IsABrokenArchiveAndKeepsNothing) {
  const std::string kind = GetParam();
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"f3/", ""}, {"f3/a.movie", "first"}, {"f3/b.movie", "second"}},
              ZipWriter::Method::Store);
  const Bytes honest = *storage.readFile("orvin/grd06/olum/f3.zip");
  // The records follow the order of the entries: 0 is the folder, 1 is a.movie and 2 is b.movie.
  const Bytes edited = withDirectory(honest, [&](std::vector<Bytes>& records) {
    // The name starts at 46, and 3 more skip "f3/", so this replaces the "a" of a.movie.
    if (kind == "name") records[1][46 + 3] = 'x';  // "f3/x.movie"
    // Offset 24 is the uncompressed size: "second" has 6 bytes, and the directory now says 7.
    if (kind == "size") put32At(records[2], 24, 7);
    // Offset 16 is the CRC. Flipping one bit makes sure that it differs from the one in the local
    // header.
    if (kind == "crc") put32At(records[2], 16, le32At(records[2], 16) ^ 1);
    // A second record for a.movie, which points at the same local header as the first.
    if (kind == "extra") records.push_back(records[1]);
    // b.movie keeps its header and data in the archive but is no longer listed.
    if (kind == "missing") records.pop_back();
  });
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip", edited));
  auto arrived = streamed("orvin/grd06/olum/f3.zip");
  ASSERT_FALSE(arrived);
  EXPECT_EQ(tree(), treeWith({}));
  EXPECT_EQ(failureLines(), 1);
  EXPECT_EQ(log.lines().back(), "unzip failed: orvin/grd06/olum/f3.zip: " + arrived.error());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DirectoryDisagreesTest,
                         ::testing::Values("name", "size", "crc", "extra", "missing"),
                         g6test::byText);

TEST_F(UnzipFileTest, ABodyThatStopsInsideAnEntryKeepsNothing) {
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"f3/a.movie", "first"}, {"f3/big.movie", std::string(100000, 'b')}},
              ZipWriter::Method::Store);
  Bytes content = *storage.readFile("orvin/grd06/olum/f3.zip");
  // big.movie makes up nearly the whole archive, so the cut at half falls inside its data, after
  // a.movie has arrived whole.
  content.resize(content.size() / 2);
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip", content));
  auto arrived = streamed("orvin/grd06/olum/f3.zip");
  ASSERT_FALSE(arrived);
  EXPECT_EQ(arrived.error(), "f3/big.movie: the archive ends inside the entry");
  EXPECT_EQ(tree(), treeWith({}));
  EXPECT_EQ(failureLines(), 1);
}

// An entry whose sizes follow its data, as bsdtar writes every one, tells its size only once it
// has ended: its bytes are counted as they come and refused past the limit, before a hostile one
// fills the device. One at the limit is taken.
TEST_F(UnzipFileTest, StreamedAnEntryWhoseSizesFollowItsDataStopsAtTheLimit) {
  const Bytes bsdtar = *platform::readWholeFile(kFixtures / "bsdtar_deflated.zip");
  for (unsigned workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    UnpackLimits limits;
    limits.workers = workers;
    limits.maxEntryBytes = 5600;  // f3/o_f3_a1.movie, the larger entry
    ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip", bsdtar));
    ASSERT_TRUE(streamed("orvin/grd06/olum/f3.zip", limits, 100));
    EXPECT_EQ(tree(), treeWith({"f3", "f3/o_f3_a1.movie", "f3/o_f3_i1.movie"}));
    ASSERT_TRUE(storage.removeAll("orvin/grd06/olum/f3"));

    limits.maxEntryBytes = 5599;
    ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/f3.zip", bsdtar));
    auto arrived = streamed("orvin/grd06/olum/f3.zip", limits, 100);
    ASSERT_FALSE(arrived);
    EXPECT_EQ(arrived.error(), "f3/o_f3_a1.movie: entry of more than 5599 bytes");
    EXPECT_EQ(log.lines().back(), "unzip failed: orvin/grd06/olum/f3.zip: " + arrived.error());
    EXPECT_EQ(tree(), treeWith({}));
  }
}

// A stored entry whose length only its descriptor gives: the entries before it are written as
// they arrive, it and everything after wait for the directory, and then all are written.
TEST_F(UnzipFileTest, StreamedHoldsFromAStoredEntryOfUnknownLengthOnAndOnlyThen) {
  makeArchive("orvin/grd06/olum/f3.zip",
              {{"f3/a.movie", std::string(5000, 'a')},
               {"f3/b.movie", std::string(3000, 'b')},
               {"f3/c.movie", std::string(4000, 'c')}},
              ZipWriter::Method::Store);
  Bytes content = *storage.readFile("orvin/grd06/olum/f3.zip");
  ASSERT_TRUE(storage.removeFile("orvin/grd06/olum/f3.zip"));
  // b's local header says its sizes follow its data, and gives none itself.
  const std::string bName = "f3/b.movie";
  // The first match is the name in the local header, as the directory with its copy comes later.
  // The fixed part of that header is 30 bytes, so going back by 30 gives its start, which the
  // signature check below confirms.
  auto b = std::search(content.begin(), content.end(), bName.begin(), bName.end()) - 30;
  const std::size_t at = static_cast<std::size_t>(b - content.begin());
  ASSERT_EQ(le32At(content, at), 0x04034b50u);
  // Bit 3 of the flags at offset 6 says that the CRC and sizes come after the data.
  content[at + 6] |= 0x08;
  // Clears the CRC and both sizes in the local header. The directory still has the true values,
  // and no descriptor is inserted after the data, so the directory is where b's length has to come
  // from.
  for (std::size_t field : {14, 18, 22}) put32At(content, at + field, 0);

  StreamedUnpack unpack(storage, "orvin/grd06/olum/f3.zip", "olum", "orvin/grd06/olum/f3");
  const std::string staged = "orvin/grd06/olum/.f3.zip.unpacking/f3/";
  // The first piece ends 100 bytes into b's data: a.movie is complete by then and must already be
  // in the staging folder.
  ASSERT_TRUE(unpack.take(std::span(content).first(at + 30 + bName.size() + 100)));
  EXPECT_EQ(read(staged + "a.movie"), std::string(5000, 'a'));
  EXPECT_FALSE(storage.exists(staged + "b.movie"));
  ASSERT_TRUE(unpack.take(std::span(content).subspan(at + 30 + bName.size() + 100)));
  // c's own header gives its length, but where c begins is unknown as long as b's end is, so it
  // has to wait too.
  EXPECT_FALSE(storage.exists(staged + "c.movie"));
  ASSERT_TRUE(unpack.finish());
  EXPECT_EQ(read("orvin/grd06/olum/f3/b.movie"), std::string(3000, 'b'));
  EXPECT_EQ(read("orvin/grd06/olum/f3/c.movie"), std::string(4000, 'c'));
  EXPECT_EQ(tree(), treeWith({"f3", "f3/a.movie", "f3/b.movie", "f3/c.movie"}));
}

// A cut download's unpack, and the next one of the same source that takes up what it kept.
class ResumedUnpackTest : public UnzipFileTest {
 protected:
  static constexpr const char* kSource = "https://content/quillora/grd06/olum/f3.zip";
  static constexpr const char* kJournal = "orvin/grd06/olum/.f3.zip.journal";

  ResumedUnpackTest() {
    makeArchive("orvin/grd06/olum/f3.zip",
                {{"f3/", ""},
                 {"f3/a.movie", std::string(5000, 'a')},
                 {"f3/b.movie", std::string(5000, 'b')},
                 {"f3/c.movie", std::string(5000, 'c')}},
                ZipWriter::Method::Store);
    // The archive is kept in memory alone and its file is removed, as a streamed download has no
    // such file at this point.
    body = *storage.readFile("orvin/grd06/olum/f3.zip");
    EXPECT_TRUE(storage.removeFile("orvin/grd06/olum/f3.zip"));
  }
  // The head of an answer with the full body. The quotes are part of the etag, and without a W/
  // prefix it is a strong one, which If-Range requires.
  platform::ResponseHead whole(std::string etag = "\"v1\"") const {
    platform::ResponseHead head;
    head.status = 200;
    head.contentLength = body.size();
    head.etag = std::move(etag);
    return head;
  }
  // The head of an answer with the bytes from `from` to the end. The end of the range is
  // inclusive, hence size() - 1: for a body of 100 and from = 40, the range is 40 to 99 of 100 and
  // the length is 60.
  platform::ResponseHead rest(std::uint64_t from) const {
    platform::ResponseHead head = whole();
    head.status = 206;
    head.contentLength = body.size() - from;
    head.contentRange = platform::ResponseHead::Range{from, body.size() - 1, body.size()};
    return head;
  }
  // Each call makes a new object on the same storage, so it knows of an earlier unpack only what
  // that one left on disk, as after a restart of the app.
  std::unique_ptr<StreamedUnpack> unpack(const std::string& source = kSource) {
    return std::make_unique<StreamedUnpack>(storage, "orvin/grd06/olum/f3.zip", "olum",
                                            "orvin/grd06/olum/f3", UnpackLimits{}, source);
  }
  // The body cut inside b.movie: a.movie is whole.
  void cut(const platform::ResponseHead& head) {
    auto first = unpack();
    ASSERT_TRUE(first->takeHead(head));
    ASSERT_TRUE(first->take(std::span(body).first(body.size() / 2)));
    first->abandon();
  }
  // The offset of b's local header, which is where a.movie's data ends: the place of the name less
  // the 30 fixed bytes before it.
  std::uint64_t endOfA() const {
    const std::string b = "f3/b.movie";
    return static_cast<std::uint64_t>(std::search(body.begin(), body.end(), b.begin(), b.end()) -
                                      body.begin() - 30);
  }
  Bytes body;
};

TEST_F(ResumedUnpackTest, GoesOnFromTheEntriesKeptAndLogsThemAll) {
  cut(whole());
  // b.movie had begun to arrive, but its part is not kept: what stays is the journal and the
  // entries that were complete.
  EXPECT_EQ(tree(), treeWith({".f3.zip.journal", ".f3.zip.unpacking", ".f3.zip.unpacking/f3",
                              ".f3.zip.unpacking/f3/a.movie"}));
  auto next = unpack();
  ASSERT_TRUE(next->resumeFrom());
  EXPECT_EQ(next->resumeFrom()->from, endOfA());
  EXPECT_EQ(next->resumeFrom()->ifRange, "\"v1\"");
  ASSERT_TRUE(next->takeHead(rest(endOfA())));
  ASSERT_TRUE(next->take(std::span(body).subspan(endOfA())));
  ASSERT_TRUE(next->finish());
  // The first two lines belong to entries that the cut unpack wrote. The second one has to bring
  // them back, so that the log reads as if the archive had come in one go.
  EXPECT_EQ(next->lines(),
            (std::vector<std::string>{"DIR  --->f3/", "FILE --->f3/a.movie(1)",
                                      "FILE --->f3/b.movie(1)", "FILE --->f3/c.movie(1)"}));
  EXPECT_EQ(read("orvin/grd06/olum/f3/b.movie"), std::string(5000, 'b'));
  EXPECT_EQ(tree(), treeWith({"f3", "f3/a.movie", "f3/b.movie", "f3/c.movie"}));
}

// What the next unpack finds, and how it fails or starts over; either way nothing of the first
// stays unless it goes on.
struct KeptCase {
  const char* name;
  // Runs between the cut and the next unpack and changes what was kept, to stand for what may
  // happen in that time.
  std::function<void(const platform::Storage&)> spoil;
  bool resumes;         // whether the next unpack asks for the rest
  std::string failure;  // of the next unpack's answer to a 206, when it resumes
};

// GoogleTest calls this to print the parameter, and the case's name says more in a failure message
// than the bytes of the struct would.
void PrintTo(const KeptCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptStateTest : public ResumedUnpackTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptStateTest, ResumesOnlyWhatItCanTrust) {
  cut(whole());
  GetParam().spoil(storage);
  const std::string source = std::string(GetParam().name) == "another_source"
                                 ? "https://content/quillora/grd06/olum/f4.zip"
                                 : kSource;
  auto next = unpack(source);
  ASSERT_EQ(next->resumeFrom().has_value(), GetParam().resumes);
  if (!GetParam().resumes) {
    // The journal is gone and the staging folder is there without files, so nothing of the first
    // unpack can mix with the new one.
    EXPECT_EQ(tree(), treeWith({".f3.zip.unpacking"}));  // started over, empty
    return;
  }
  // Cases that must succeed are answered from the known end of a.movie, so an unpack that expected
  // another place would not get through. The failing ones are answered from where they asked, so
  // that the offset is not what fails.
  const std::uint64_t from = GetParam().failure.empty() ? endOfA() : next->resumeFrom()->from;
  // For "another_part" the answer is a valid 206 that starts at 0, which is not the part that was
  // asked for.
  auto answered = next->takeHead(rest(std::string(GetParam().name) == "another_part" ? 0 : from));
  if (GetParam().failure.empty()) {
    ASSERT_TRUE(answered);
    ASSERT_TRUE(next->take(std::span(body).subspan(from)));
    ASSERT_TRUE(next->finish());
    EXPECT_EQ(tree(), treeWith({"f3", "f3/a.movie", "f3/b.movie", "f3/c.movie"}));
    return;
  }
  // The failure comes with the head, before a byte of the body is taken, and it removes the
  // journal and the kept files as well.
  ASSERT_FALSE(answered);
  EXPECT_EQ(answered.error(), GetParam().failure);
  EXPECT_EQ(next->lines().back(), "unzip failed: orvin/grd06/olum/f3.zip: " + GetParam().failure);
  EXPECT_EQ(tree(), treeWith({}));
}

// Reads the whole journal and writes it back with the text at its end. No line break is added, so
// a text without one stands for a line that was cut short.
void appendToJournal(const platform::Storage& storage, const std::string& text) {
  const char* path = "orvin/grd06/olum/.f3.zip.journal";
  auto journal = *storage.readFile(path);
  journal.insert(journal.end(), text.begin(), text.end());
  ASSERT_TRUE(storage.writeFile(path, journal));
}

// A "begun" line for an entry of `name` where the last entry begun starts, as a writer beside
// it would have left.
void beginWhereTheLastBegun(const platform::Storage& storage, const std::string& name) {
  std::string hex;
  for (unsigned char c : name) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  auto journal = *storage.readFile("orvin/grd06/olum/.f3.zip.journal");
  std::string text(journal.begin(), journal.end());
  const auto last = text.rfind("\nB ");
  const std::string offset = text.substr(last + 3, text.find(' ', last + 3) - last - 3);
  appendToJournal(storage, "B " + offset + " " + hex + "\n");
}

// An "ended" line for one more entry, behind the last one ended and ending one byte past the
// length the journal names.
void endPastTheDownload(const platform::Storage& storage) {
  auto journal = *storage.readFile("orvin/grd06/olum/.f3.zip.journal");
  const std::string text(journal.begin(), journal.end());
  const auto lengthAt = text.find("\nlength ") + 8;
  const std::uint64_t length = std::stoull(text.substr(lengthAt, text.find('\n', lengthAt)));
  // The last ended entry's line, whatever the writers began after it.
  const auto lastEnded = text.rfind("\nE ") + 1;
  std::istringstream line(text.substr(lastEnded, text.find('\n', lastEnded) - lastEnded));
  std::vector<std::string> fields;
  for (std::string field; line >> field;) fields.push_back(field);
  ASSERT_EQ(fields.size(), 8u);
  appendToJournal(storage, "E " + fields[6] + " 0 0 1 1 " + std::to_string(length + 1) + " " +
                               fields[7] + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptStateTest,
    ::testing::Values(
        KeptCase{"as_kept", [](auto&) {}, true, ""},
        KeptCase{"a_line_cut_short_by_a_kill",
                 [](auto& t) { appendToJournal(t, "E 5100 0 12 5000 5000 10"); }, true, ""},
        KeptCase{"a_line_that_is_no_line", [](auto& t) { appendToJournal(t, "E 5100 x\n"); }, false,
                 ""},
        KeptCase{"another_source", [](auto&) {}, false, ""},
        // Killed while an entry of the name of one kept was written over it.
        KeptCase{"an_entry_begun_over_a_kept_file",
                 [](auto& t) { beginWhereTheLastBegun(t, "f3/a.movie"); }, false, ""},
        // A file entry where the folder of kept files is: removing it would take them along.
        KeptCase{"a_file_entry_begun_above_a_kept_file",
                 [](auto& t) { beginWhereTheLastBegun(t, "f3"); }, false, ""},
        // A line that reads as an entry, ending a byte past the download's length: a journal
        // that says so is not the download's, and a range from past its end would only fail.
        KeptCase{"an_entry_that_ends_past_the_download", endPastTheDownload, false, ""},
        // A folder entry begun leaves its folder and what is kept in it.
        KeptCase{"a_folder_entry_begun_above_a_kept_file",
                 [](auto& t) { beginWhereTheLastBegun(t, "f3/"); }, true, ""},
        KeptCase{"another_part", [](auto&) {}, true, "the server sent another part of the archive"},
        KeptCase{"a_kept_file_changed",
                 [](auto& t) {
                   ASSERT_TRUE(t.writeFile("orvin/grd06/olum/.f3.zip.unpacking/f3/a.movie",
                                           bytes(std::string(5000, 'x'))));
                 },
                 true, "f3/a.movie: the kept file is not as its entry ended"},
        KeptCase{"a_kept_file_gone",
                 [](auto& t) {
                   ASSERT_TRUE(t.removeFile("orvin/grd06/olum/.f3.zip.unpacking/f3/a.movie"));
                 },
                 true, "f3/a.movie: the kept file is not as its entry ended"}),
    g6test::byName);

// Writers side by side leave several entries begun and not ended when the app is killed: each
// may be partly written, and each goes before the rest comes.
TEST_F(ResumedUnpackTest, EveryEntryBegunAndNotEndedGoesBeforeTheRestComes) {
  cut(whole());
  const std::string c = "f3/c.movie";
  // The offset of c's local header, found from its name as in endOfA.
  const auto cAt = std::search(body.begin(), body.end(), c.begin(), c.end()) - body.begin() - 30;
  std::string hex;
  for (unsigned char ch : c) hex += "0123456789abcdef"[ch >> 4], hex += "0123456789abcdef"[ch & 15];
  // A line for an entry begun, with none for its end. Together with the two bytes written below it
  // looks as if a second writer had been stopped in the middle of c.movie.
  appendToJournal(storage, "B " + std::to_string(cAt) + " " + hex + "\n");
  ASSERT_TRUE(storage.writeFile("orvin/grd06/olum/.f3.zip.unpacking/f3/c.movie", bytes("cc")));
  auto next = unpack();
  ASSERT_TRUE(next->resumeFrom());
  EXPECT_EQ(next->resumeFrom()->from, endOfA());
  ASSERT_TRUE(next->takeHead(rest(endOfA())));
  // Checked after the head and before the body: the half-written c.movie is already gone, while
  // a.movie, which had ended, stays.
  EXPECT_EQ(tree(), treeWith({".f3.zip.journal", ".f3.zip.unpacking", ".f3.zip.unpacking/f3",
                              ".f3.zip.unpacking/f3/a.movie"}));
  ASSERT_TRUE(next->take(std::span(body).subspan(endOfA())));
  ASSERT_TRUE(next->finish());
  EXPECT_EQ(read("orvin/grd06/olum/f3/c.movie"), std::string(5000, 'c'));
}

// A 206 that does not carry the validator the If-Range named is the rest of another body, or of
// one that cannot be told the same: the parts are not combined. Nothing kept stays, nothing is
// logged as a failure of the archive, and the next unpack takes the whole body.
TEST_F(ResumedUnpackTest, ARestWithAnotherValidatorIsNotCombinedAndStartsOver) {
  auto lastModified = [](std::string date) {
    platform::ResponseHead head;
    head.lastModified = std::move(date);
    return head;
  };
  struct Answer {
    const char* name;
    platform::ResponseHead first;  // the validators of the cut answer
    platform::ResponseHead rest;   // those of the 206
  };
  platform::ResponseHead v1, v2, none, weak;
  v1.etag = "\"v1\"";
  v2.etag = "\"v2\"";
  weak.etag = "W/\"v1\"";
  for (const Answer& answer :
       {Answer{"another_etag", v1, v2}, Answer{"no_etag", v1, none},
        Answer{"the_same_etag_but_weak", v1, weak},
        Answer{"another_date", lastModified("Tue, 02 Jan 2024 03:04:06 GMT"),
               lastModified("Wed, 03 Jan 2024 03:04:06 GMT")},
        Answer{"an_etag_for_a_date", lastModified("Tue, 02 Jan 2024 03:04:06 GMT"), v1}}) {
    SCOPED_TRACE(answer.name);
    platform::ResponseHead head = whole(answer.first.etag);
    head.lastModified = answer.first.lastModified;
    cut(head);
    auto next = unpack();
    ASSERT_TRUE(next->resumeFrom());
    platform::ResponseHead answered = rest(next->resumeFrom()->from);
    answered.etag = answer.rest.etag;
    answered.lastModified = answer.rest.lastModified;
    ASSERT_FALSE(next->takeHead(answered));
    EXPECT_TRUE(next->startsOver());
    EXPECT_FALSE(next->failed());
    EXPECT_FALSE(next->take(std::span(body).subspan(endOfA())));
    next->abandon();
    EXPECT_TRUE(next->lines().empty());
    EXPECT_EQ(tree(), treeWith({}));
    next.reset();

    auto again = unpack();
    EXPECT_FALSE(again->resumeFrom());
    ASSERT_TRUE(again->takeHead(whole()));
    ASSERT_TRUE(again->take(body));
    ASSERT_TRUE(again->finish());
    EXPECT_FALSE(again->startsOver());
    EXPECT_EQ(tree(), treeWith({"f3", "f3/a.movie", "f3/b.movie", "f3/c.movie"}));
    ASSERT_TRUE(storage.removeAll("orvin/grd06/olum/f3"));
  }
}

// Without a validator that If-Range can name, or a length, a cut keeps nothing.
TEST_F(ResumedUnpackTest, AnAnswerThatCannotBeAskedAgainForItsRestKeepsNothing) {
  // A weak etag, no validator at all, and a strong etag without a length.
  for (platform::ResponseHead head : {whole("W/\"weak\""), whole(""), [&] {
                                        auto chunked = whole();
                                        chunked.contentLength.reset();
                                        return chunked;
                                      }()}) {
    SCOPED_TRACE(head.etag);
    cut(head);
    EXPECT_EQ(tree(), treeWith({}));
  }
  // A Last-Modified date is enough when there is no etag, and it is then what If-Range carries.
  auto lastModified = whole("");
  lastModified.lastModified = "Tue, 02 Jan 2024 03:04:06 GMT";
  cut(lastModified);
  // Each call to unpack() makes an object that is destroyed again at the end of its statement. The
  // second one still finds the kept state, so looking at it and going away must not use it up.
  ASSERT_TRUE(unpack()->resumeFrom());
  EXPECT_EQ(unpack()->resumeFrom()->ifRange, "Tue, 02 Jan 2024 03:04:06 GMT");
}

}  // namespace
}  // namespace grade6
