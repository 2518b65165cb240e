// A lesson download cut anywhere and taken up with the rest it asks for installs, byte for byte,
// what the same body in one go installs. The archives have a folder entry after a module inside
// that folder, as Info-ZIP writes the entries in the order they are named and bsdtar does without
// recursion, and one whose folder entry carries data bytes (Python's writestr() lets it), which
// widens the time the folder is begun and not ended.
#include "content/streamed_unpack.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "platform/zip/zip_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;

constexpr const char* kArchive = "orvin/grd06/olum/f3.zip";
constexpr const char* kMarker = "orvin/grd06/olum/f3";
constexpr const char* kSource = "https://content/quillora/grd06/olum/f3.zip";

const fs::path kFixtures = G6_ZIP_FIXTURES;

std::size_t le16(const Bytes& zip, std::size_t at) {
  return std::size_t{zip[at]} | std::size_t{zip[at + 1]} << 8;
}
std::size_t le32(const Bytes& zip, std::size_t at) {
  return le16(zip, at) | le16(zip, at + 2) << 16;
}

// Where each entry lies in an archive without zip64 or a comment, from its directory.
struct EntrySpan {
  std::string name;
  std::size_t header = 0, data = 0, end = 0;  // end: of its data
};

std::vector<EntrySpan> spansOf(const Bytes& zip, std::size_t& directory) {
  const std::size_t endRecord = zip.size() - 22;
  directory = le32(zip, endRecord + 16);
  std::vector<EntrySpan> spans;
  for (std::size_t at = directory; at < endRecord;) {
    EntrySpan span;
    const std::size_t nameLength = le16(zip, at + 28);
    span.name.assign(zip.begin() + static_cast<long>(at + 46),
                     zip.begin() + static_cast<long>(at + 46 + nameLength));
    span.header = le32(zip, at + 42);
    span.data = span.header + 30 + le16(zip, span.header + 26) + le16(zip, span.header + 28);
    span.end = span.data + le32(zip, at + 20);
    spans.push_back(span);
    at += 46 + nameLength + le16(zip, at + 30) + le16(zip, at + 32);
  }
  return spans;
}

// Every entry's start and the directory's, the end of the body, and every byte of a folder
// entry's header and the first, middle and last of its data.
std::set<std::size_t> cutsOf(const Bytes& zip) {
  std::size_t directory = 0;
  const auto spans = spansOf(zip, directory);
  std::set<std::size_t> cuts{directory, zip.size()};
  for (const EntrySpan& span : spans) {
    if (span.header > 0) cuts.insert(span.header);
    if (span.name.back() != '/') continue;
    for (std::size_t at = span.header + 1; at <= span.data; ++at) cuts.insert(at);
    if (span.end > span.data)
      cuts.insert({span.data + 1, (span.data + span.end) / 2, span.end - 1});
  }
  return cuts;
}

Bytes fixture(const std::string& name) {
  std::ifstream in(kFixtures / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archive of the cut that was found: two stored modules with the folder between them.
Bytes madeHere(const fs::path& folder) {
  auto writer = platform::ZipWriter::create(folder / "made.zip");
  EXPECT_TRUE(writer);
  EXPECT_TRUE(writer->addFile("f3/a.movie", Bytes(3000, 'a'), platform::ZipWriter::Method::Store));
  EXPECT_TRUE(writer->addFolder("f3/"));
  EXPECT_TRUE(writer->addFile("f3/b.movie", Bytes(3000, 'b'), platform::ZipWriter::Method::Store));
  EXPECT_TRUE(writer->close());
  std::ifstream in(folder / "made.zip", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CutArchive {
  const char* name;
  std::function<Bytes(const fs::path& scratch)> bytes;
};

struct ResumeCase {
  CutArchive archive;
  unsigned workers;
};

void PrintTo(const ResumeCase& c, std::ostream* os) {
  *os << c.archive.name << "/" << c.workers;
}

// Every file and folder under `root`, each file by its length and a hash of its bytes, short
// enough to read in a failure.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string content = "folder";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::uint64_t hash = 14695981039346656037ull;
      for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
      content = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(hash);
    }
    found[fs::relative(entry.path(), root).generic_string()] = std::move(content);
  }
  return found;
}

platform::ResponseHead whole(std::size_t size) {
  platform::ResponseHead head;
  head.status = 200;
  head.contentLength = size;
  head.etag = "\"v1\"";
  return head;
}

class ResumeCutTest : public ::testing::TestWithParam<ResumeCase> {
 protected:
  UnpackLimits limits() const {
    UnpackLimits limits;
    limits.workers = GetParam().workers;
    return limits;
  }
  // One download of `body`: the rest from where a cut one asks, with a 206, or all of it. Its
  // result, its lines, and where the body it took started.
  platform::Status download(const platform::Storage& storage, const Bytes& body,
                            std::vector<std::string>& lines, std::size_t& from) {
    StreamedUnpack unpack(storage, kArchive, "olum", kMarker, limits(), kSource);
    platform::ResponseHead head = whole(body.size());
    from = 0;
    if (auto rest = unpack.resumeFrom()) {
      from = static_cast<std::size_t>(rest->from);
      EXPECT_EQ(rest->ifRange, "\"v1\"");
      if (from >= body.size()) return platform::Error{"asked from past the end"};
      head.status = 206;
      head.contentLength = body.size() - from;
      head.contentRange = platform::ResponseHead::Range{from, body.size() - 1, body.size()};
    }
    platform::Status status = unpack.takeHead(head);
    if (status) status = unpack.take(std::span(body).subspan(from));
    if (status) status = unpack.finish();
    lines = unpack.lines();
    return status;
  }
};

TEST_P(ResumeCutTest, InstallsWhatTheBodyInOneGoInstalls) {
  g6test::TempDir scratch;
  const Bytes body = GetParam().archive.bytes(scratch.path());
  ASSERT_GT(body.size(), 22u);

  g6test::TempDir freshDir;
  const platform::Storage fresh(freshDir / "private", freshDir / "install");
  std::vector<std::string> freshLines;
  std::size_t from = 0;
  ASSERT_TRUE(download(fresh, body, freshLines, from));
  const auto installed = snapshot(freshDir.path());
  ASSERT_TRUE(installed.contains("private/orvin/grd06/olum/f3"));

  for (std::size_t cut : cutsOf(body)) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
    g6test::TempDir dir;
    const platform::Storage storage(dir / "private", dir / "install");
    {
      StreamedUnpack first(storage, kArchive, "olum", kMarker, limits(), kSource);
      ASSERT_TRUE(first.takeHead(whole(body.size())));
      ASSERT_TRUE(first.take(std::span(body).first(cut)));
      first.abandon();
    }
    EXPECT_FALSE(storage.exists(kMarker));
    std::vector<std::string> lines;
    auto resumed = download(storage, body, lines, from);
    ASSERT_TRUE(resumed) << resumed.error();
    EXPECT_LE(from, cut);
    EXPECT_EQ(snapshot(dir.path()), installed);
    EXPECT_EQ(lines, freshLines);
  }
}

const CutArchive kMadeHere{"stored_made_here", madeHere};

// The check that stands behind the resume: a staged file that goes, or shrinks, between its
// entry's end and the merge fails the unpack, and nothing of the lesson appears.
TEST(StagedTreeTest, AFileNotAsTheDirectoryHasItFailsTheUnpackBeforeTheMarkerAppears) {
  g6test::TempDir scratch;
  const Bytes body = madeHere(scratch.path());
  std::size_t directory = 0;
  const auto spans = spansOf(body, directory);
  const std::string staged = "orvin/grd06/olum/.f3.zip.unpacking/";
  const std::vector<std::pair<std::string, std::function<void(const platform::Storage&)>>> spoils{
      {"kept_file_gone",
       [&](const platform::Storage& s) { ASSERT_TRUE(s.removeFile(staged + "f3/a.movie")); }},
      {"new_file_shorter",
       [&](const platform::Storage& s) {
         ASSERT_TRUE(s.writeFile(staged + "f3/b.movie", Bytes(2999, 'b')));
       }},
      {"folder_gone",
       [&](const platform::Storage& s) { ASSERT_TRUE(s.removeAll(staged + "f3")); }}};
  // One thread: the spoiling comes after the writes.
  UnpackLimits oneThread;
  oneThread.workers = 1;
  for (const auto& [name, spoil] : spoils) {
    SCOPED_TRACE(name);
    g6test::TempDir dir;
    const platform::Storage storage(dir / "private", dir / "install");
    {
      StreamedUnpack first(storage, kArchive, "olum", kMarker, oneThread, kSource);
      ASSERT_TRUE(first.takeHead(whole(body.size())));
      ASSERT_TRUE(first.take(std::span(body).first(spans[1].header)));
      first.abandon();
    }
    StreamedUnpack next(storage, kArchive, "olum", kMarker, oneThread, kSource);
    ASSERT_TRUE(next.resumeFrom());
    const std::size_t from = static_cast<std::size_t>(next.resumeFrom()->from);
    platform::ResponseHead head = whole(body.size() - from);
    head.status = 206;
    head.contentRange = platform::ResponseHead::Range{from, body.size() - 1, body.size()};
    ASSERT_TRUE(next.takeHead(head));
    ASSERT_TRUE(next.take(std::span(body).subspan(from, directory - from)));
    spoil(storage);
    ASSERT_TRUE(next.take(std::span(body).subspan(directory)));
    auto finished = next.finish();
    ASSERT_FALSE(finished);
    EXPECT_NE(finished.error().find(": not on the disk as the directory has it"), std::string::npos)
        << finished.error();
    EXPECT_EQ(next.lines().back(), "unzip failed: orvin/grd06/olum/f3.zip: " + finished.error());
    EXPECT_EQ(snapshot(dir.path()),
              (std::map<std::string, std::string>{{"private", "folder"},
                                                  {"private/orvin", "folder"},
                                                  {"private/orvin/grd06", "folder"},
                                                  {"private/orvin/grd06/olum", "folder"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ResumeCutTest,
    ::testing::Values(
        ResumeCase{kMadeHere, 1}, ResumeCase{kMadeHere, 4},
        ResumeCase{{"infozip", [](auto&) { return fixture("infozip_folder_after_a_file.zip"); }},
                   1},
        ResumeCase{{"bsdtar", [](auto&) { return fixture("bsdtar_folder_after_a_file.zip"); }}, 1},
        ResumeCase{{"python_folder_with_data",
                    [](auto&) { return fixture("python_folder_with_data.zip"); }},
                   1},
        ResumeCase{{"python_folder_with_data",
                    [](auto&) { return fixture("python_folder_with_data.zip"); }},
                   4}),
    [](const auto& info) {
      return std::string(info.param.archive.name) + "_workers" + std::to_string(info.param.workers);
    });

}  // namespace
}  // namespace grade6
