// The unpack that streams, with entries handed to writer threads: what it promises whatever the
// writers' pace. A writer is held up by making its entry's staged file a FIFO, whose open waits
// until the test reads it.
#include "content/streamed_unpack.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "content/streamed_unpack_journal.hpp"
#include "content/streamed_unpack_writers.hpp"
#include "platform/zip/zip_writer.hpp"
#include "tests/content/descriptor_archive.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

using namespace std::chrono_literals;
using platform::Bytes;
using platform::ZipWriter;

constexpr const char* kArchive = "orvin/grd06/olum/f3.zip";
constexpr const char* kMarker = "orvin/grd06/olum/f3";
constexpr const char* kStaged = "orvin/grd06/olum/.f3.zip.unpacking/";
constexpr const char* kSource = "https://content/quillora/grd06/olum/f3.zip";

Bytes bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The staged file of an entry made a FIFO: the writer that opens it waits until it is read,
// which release() starts, at once or after a delay, and the end of the scope at the latest.
// Made after the unpack, so that its writers are let go before the unpack waits for them.
class HeldUp {
 public:
  explicit HeldUp(std::filesystem::path file) : file_(std::move(file)) {
    std::filesystem::create_directories(file_.parent_path());
    EXPECT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  }
  ~HeldUp() { release(); }
  HeldUp(const HeldUp&) = delete;
  HeldUp& operator=(const HeldUp&) = delete;

  void release(std::chrono::milliseconds delay = {}) {
    if (std::exchange(released_, true)) return;
    reader_ = std::jthread([this, delay] {
      std::this_thread::sleep_for(delay);
      // Opened without waiting, and read until the writer has come and gone: a writer that
      // never comes fails the test in a minute rather than hanging it.
      const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) return;
      pollfd ready{fd, POLLIN, 0};
      char buffer[65536];
      while (::poll(&ready, 1, 60'000) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) read_.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN)) break;
      }
      ::close(fd);
    });
  }
  // What the writer wrote, once it closed the file.
  const std::string& read() {
    release();
    if (reader_.joinable()) reader_.join();
    return read_;
  }

 private:
  std::filesystem::path file_;
  std::string read_;
  bool released_ = false;
  std::jthread reader_;
};

class StreamedUnpackTest : public ::testing::Test {
 protected:
  StreamedUnpackTest() : storage(dir.path() / "private", dir.path() / "install") {}

  // An archive of entries (name, content), as bytes: stored, or deflated with their sizes after
  // their data.
  Bytes archive(const std::vector<std::pair<std::string, std::string>>& entries,
                bool descriptors = false) {
    const auto file = dir.path() / "made.zip";
    auto writer = ZipWriter::create(file);
    EXPECT_TRUE(writer);
    for (const auto& [name, content] : entries) {
      if (name.back() == '/')
        EXPECT_TRUE(writer->addFolder(name));
      else
        EXPECT_TRUE(
            writer->addFile(name, bytes(content),
                            descriptors ? ZipWriter::Method::Deflate : ZipWriter::Method::Store));
    }
    EXPECT_TRUE(writer->close());
    const Bytes zip = *platform::readWholeFile(file);
    return descriptors ? g6test::withDataDescriptors(zip) : zip;
  }
  static std::size_t offsetOf(const Bytes& zip, const std::string& name) {
    auto at = std::search(zip.begin(), zip.end(), name.begin(), name.end());
    return static_cast<std::size_t>(at - zip.begin()) - 30;
  }
  static platform::ResponseHead whole(std::size_t length) {
    platform::ResponseHead head;
    head.status = 200;
    head.contentLength = length;
    head.etag = "\"v1\"";
    return head;
  }
  std::filesystem::path staged(const std::string& name) const {
    return storage.privatePath(kStaged + name);
  }
  static UnpackLimits writers(unsigned count) {
    UnpackLimits limits;
    limits.workers = count;
    return limits;
  }

  g6test::TempDir dir;
  platform::Storage storage;
};

// What holds for the entries whose headers give their sizes holds for those whose sizes follow
// their data, inflated by the reading thread and written by a writer.
class WriterPromisesTest : public StreamedUnpackTest, public ::testing::WithParamInterface<bool> {
 protected:
  const bool descriptors = GetParam();
};

INSTANTIATE_TEST_SUITE_P(Sizes, WriterPromisesTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "AfterTheData" : "InTheHeader";
                         });

// b and c are written while a's writer waits; a kill then must not find them taken for whole
// with a missing before them, since the rest is asked from after the last entry the journal
// ends.
TEST_P(WriterPromisesTest, AnEntryCountsAsEndedOnlyOnceItAndEveryEntryBeforeItAreWritten) {
  const std::string a(5000, 'a'), b(5000, 'b');
  // d does not deflate: the body can stop inside it.
  std::string d(5000, 'd');
  std::mt19937 random(19);
  for (char& c : d) c = static_cast<char>(random());
  const Bytes zip = archive(
      {{"f3/a.movie", a}, {"f3/b.movie", b}, {"f3/c.movie", "c"}, {"f3/d.movie", d}}, descriptors);
  StreamedUnpack unpack(storage, kArchive, "olum", kMarker, writers(4), kSource);
  ASSERT_TRUE(unpack.takeHead(whole(zip.size())));
  HeldUp heldA(staged("f3/a.movie"));
  const std::size_t toC = offsetOf(zip, "f3/c.movie");
  ASSERT_TRUE(unpack.take(std::span(zip).first(toC)));
  const auto bFile = staged("f3/b.movie");
  for (auto start = std::chrono::steady_clock::now();
       std::chrono::steady_clock::now() - start < 20s; std::this_thread::sleep_for(5ms)) {
    std::error_code error;
    if (std::filesystem::file_size(bFile, error) == b.size()) break;
  }
  ASSERT_EQ(std::filesystem::file_size(bFile), b.size());
  // c begins and ends, and d begins: the journal is brought up to date at each.
  const std::size_t intoD = offsetOf(zip, "f3/d.movie") + 100;
  ASSERT_TRUE(unpack.take(std::span(zip).subspan(toC, intoD - toC)));
  auto journal = readJournal(storage, "orvin/grd06/olum/.f3.zip.journal");
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->entries.empty());

  EXPECT_EQ(heldA.read(), a);
  unpack.abandon();
  journal = readJournal(storage, "orvin/grd06/olum/.f3.zip.journal");
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->entries.size(), 3u);
  EXPECT_EQ(journal->entries[1].name, "f3/b.movie");
  EXPECT_EQ(journal->offset(), offsetOf(zip, "f3/d.movie"));
  EXPECT_FALSE(storage.exists(std::string(kStaged) + "f3/d.movie"));  // partly written
}

// However slowly the writers go, the bytes they have not written yet stay bounded: the body
// waits for them, and not before. The content does not deflate, so that the body's bytes are
// about those handed over whichever kind they are.
TEST_P(WriterPromisesTest, TheBytesHandedToTheWritersAndNotYetWrittenStayBounded) {
  std::string content(std::size_t{48} << 20, 'x');
  std::mt19937 random(19);
  for (char& c : content) c = static_cast<char>(random());
  const Bytes zip = archive({{"f3/big.movie", content}}, descriptors);
  StreamedUnpack unpack(storage, kArchive, "olum", kMarker, writers(2));
  HeldUp held(staged("f3/big.movie"));
  std::atomic<std::size_t> taken = 0;
  std::jthread body([&] {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    for (std::size_t at = 0; at < zip.size(); at += kPiece) {
      const auto piece = std::span(zip).subspan(at, std::min(kPiece, zip.size() - at));
      ASSERT_TRUE(unpack.take(piece));
      taken += piece.size();
    }
  });
  // Until the body stops moving.
  for (auto start = std::chrono::steady_clock::now();
       taken == 0 && std::chrono::steady_clock::now() - start < 20s;)
    std::this_thread::sleep_for(10ms);
  for (std::size_t seen = ~std::size_t{0}; seen != taken;) {
    seen = taken;
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_LT(taken, StreamedUnpackWriters::kMaxBytes + 2 * StreamedUnpackWriters::kPieceBytes);
  EXPECT_GT(taken, StreamedUnpackWriters::kMaxBytes / 2);
  held.release();
  body.join();
  EXPECT_EQ(taken, zip.size());
  unpack.abandon();
}

// A file still being written where a later entry needs a folder: the later entry fails, as it
// would one entry after the other, however far behind the writers are.
TEST_F(StreamedUnpackTest, AnEntryUnderAFileStillBeingWrittenFailsAsOneAfterTheOther) {
  const Bytes zip = archive({{"f3/w1.movie", "first"},
                             {"f3/w2.movie", "second"},
                             {"f3/x", "a file"},
                             {"f3/x/", ""},
                             {"f3/o_f3_a1.movie", "marker"}});
  std::vector<std::vector<std::string>> lines;
  for (unsigned count : {1u, 2u}) {
    SCOPED_TRACE(count);
    StreamedUnpack unpack(storage, kArchive, "olum", kMarker, writers(count));
    // Both writers held up, and x waits behind them.
    HeldUp first(staged("f3/w1.movie")), second(staged("f3/w2.movie"));
    first.release(300ms);
    second.release(300ms);
    auto taken = unpack.take(zip);
    if (taken) taken = unpack.finish();
    ASSERT_FALSE(taken);
    lines.push_back(unpack.lines());
  }
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_NE(lines[0].back().find("f3/x/"), std::string::npos) << lines[0].back();
}

// Two broken entries: the later one is found first, while the earlier one's writer waits; the
// earlier one is told, and the lines stop at it.
TEST_F(StreamedUnpackTest, OfTwoBrokenEntriesTheFirstInTheArchiveIsToldHoweverLateItsWriter) {
  Bytes zip = archive({{"f3/a.movie", std::string(5000, 'a')},
                       {"f3/b.movie", std::string(5000, 'b')},
                       {"f3/o_f3_a1.movie", "marker"}});
  for (char letter : {'a', 'b'})
    zip[offsetOf(zip, std::string("f3/") + letter + ".movie") + 30 + 10 + 100] ^= 1;
  StreamedUnpack unpack(storage, kArchive, "olum", kMarker, writers(2));
  HeldUp heldA(staged("f3/a.movie"));
  heldA.release(300ms);
  auto taken = unpack.take(zip);
  if (taken) taken = unpack.finish();
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "f3/a.movie: CRC mismatch");
  EXPECT_EQ(unpack.lines(),
            (std::vector<std::string>{
                "FILE --->f3/a.movie(1)",
                "unzip failed: orvin/grd06/olum/f3.zip: f3/a.movie: CRC mismatch"}));
}

// A writer that cannot make the file of an entry whose sizes follow its data: its failure is
// told, the lines stop at it, and nothing is kept.
TEST_F(StreamedUnpackTest, AnEntryInflatedHereThatItsWriterCannotWriteFailsTheUnpack) {
  const Bytes zip = archive({{"f3/a.movie", std::string(5000, 'a')},
                             {"f3/b.movie", std::string(5000, 'b')},
                             {"f3/o_f3_a1.movie", "marker"}},
                            true);
  StreamedUnpack unpack(storage, kArchive, "olum", kMarker, writers(2));
  std::filesystem::create_directories(staged("f3/a.movie"));  // no file can be made there
  auto taken = unpack.take(zip);
  if (taken) taken = unpack.finish();
  ASSERT_FALSE(taken);
  ASSERT_EQ(unpack.lines().size(), 2u);
  EXPECT_EQ(unpack.lines()[0].rfind("FILE --->f3/a.movie(", 0), 0u) << unpack.lines()[0];
  EXPECT_EQ(unpack.lines()[1], "unzip failed: orvin/grd06/olum/f3.zip: " + taken.error());
  EXPECT_FALSE(std::filesystem::exists(storage.privatePath(kStaged)));
}

// Two downloads of one lesson that end at once merge one after the other: nothing of the
// second's merge (its renames, and the flushes of the folders that took them) comes among the
// first's, however slow the first is.
TEST_F(StreamedUnpackTest, TwoMergesIntoOneLessonTakeTurns) {
  const Bytes zip =
      archive({{"f3/", ""}, {"f3/a.movie", "a"}, {"f3/b.movie", "b"}, {"f3/pics/p.movie", "p"}});
  StreamedUnpack first(storage, kArchive, "olum", kMarker, writers(1));
  StreamedUnpack second(storage, kArchive, "olum", kMarker, writers(1));
  ASSERT_TRUE(first.take(zip));
  ASSERT_TRUE(second.take(zip));
  std::mutex mutex;
  std::set<std::thread::id> merging;    // from a thread's first rename on
  std::vector<std::thread::id> merges;  // the thread of each event of a merge
  storage.setFileEvents([&](std::string_view what, const std::filesystem::path&) {
    std::unique_lock lock(mutex);
    const auto thread = std::this_thread::get_id();
    if (what == "rename") merging.insert(thread);
    if (!merging.contains(thread)) return;
    merges.push_back(thread);
    if (merges.size() > 1) return;
    lock.unlock();
    std::this_thread::sleep_for(500ms);  // time for the other merge to come in, if it may
  });
  platform::Status one, two;
  {
    std::jthread a([&] { one = first.finish(); });
    std::jthread b([&] { two = second.finish(); });
  }
  storage.setFileEvents({});
  ASSERT_TRUE(one) << one.error();
  ASSERT_TRUE(two) << two.error();
  ASSERT_FALSE(merges.empty());
  std::size_t turns = 1;
  for (std::size_t i = 1; i < merges.size(); ++i) turns += merges[i] != merges[i - 1];
  EXPECT_EQ(turns, 2u);
  for (const auto& [name, content] : std::map<std::string, std::string>{
           {"a.movie", "a"}, {"b.movie", "b"}, {"pics/p.movie", "p"}}) {
    auto read = storage.readFile(std::string(kMarker) + "/" + name);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(std::string(read->begin(), read->end()), content);
  }
}

}  // namespace
}  // namespace grade6
