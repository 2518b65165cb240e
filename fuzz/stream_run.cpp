/*
 * Plays one archive through the unpack in one go, then again in two halves over a cleared root.
 * The outcome, the log lines and a snapshot of the files from the first run are the reference the
 * second is compared with. One generator, seeded from the archive's bytes, supplies the piece
 * sizes of both runs and the place of the cut in one sequence, so an added or moved draw changes
 * how a saved input replays. The first broken promise ends the check, and its text is the result.
 */
#include "fuzz/stream_run.hpp"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <system_error>

#include "content/storage_layout.hpp"
#include "content/streamed_unpack.hpp"
#include "fuzz/run_folder.hpp"
#include "platform/storage/storage.hpp"

namespace g6fuzz::stream {

namespace fs = std::filesystem;

namespace {

// 64-bit FNV-1a: the offset basis, then an xor and a multiplication for each byte. The product
// wraps modulo 2^64, which unsigned arithmetic defines. An empty input gives the offset basis.
std::uint64_t hashOf(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// The size of the next piece: mostly a few bytes, so that every structure is cut somewhere,
// sometimes a few kilobytes, now and then all the rest.
std::size_t nextPiece(std::mt19937_64& random, std::size_t left) {
  // Of eight equally likely draws, one allows all the rest, two allow 4096 bytes and five allow
  // 16.
  std::size_t most = 0;
  switch (random() % 8) {
    case 0:
      most = left;
      break;
    case 1:
    case 2:
      most = 4096;
      break;
    default:
      most = 16;
      break;
  }
  // `left` must be at least 1, since a clamp with its upper bound below its lower one is
  // undefined; the loops here call this only while bytes remain. With `most` 16 a draw gives 1 to
  // 16, and a draw of 12 with 5 bytes left gives 5.
  return std::clamp<std::size_t>(1 + random() % std::max<std::size_t>(most, 1), 1, left);
}

// Every file and folder under `folder`, with the bytes of each file.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    // A folder gets an entry too, so an empty folder left by only one of the runs shows up as a
    // difference.
    std::string content = "<folder>";
    if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The map sorts by relative path, so the order in which the file system lists its entries does
    // not affect the comparison.
    found[fs::relative(it->path(), folder).string()] = std::move(content);
  }
  return found;
}

// Empties `root` but keeps the folder itself. Errors while removing are ignored, while a folder
// that cannot be created throws.
void clear(const fs::path& root) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
    fs::remove_all(entry.path(), error);
  fs::create_directories(root / "private");
  fs::create_directories(root / "install");
}

// Given to both unpacks of the cut run, so the second can recognise what the first kept as its
// own; the run in one go passes no source.
constexpr const char* kSource = "https://content/quillora/grd06/olum/f3.zip";

// The etag is the same in each answer, so the second request sees a body that has not changed.
platform::ResponseHead wholeAnswer(std::size_t size) {
  platform::ResponseHead head;
  head.status = 200;
  head.contentLength = size;
  head.etag = "\"fuzz\"";
  return head;
}

// The body cut at `cut` and taken up again; what the second unpack ends with.
std::pair<platform::Status, std::vector<std::string>> cutAndGoOn(
    const platform::Storage& storage, std::span<const std::uint8_t> archive, std::size_t cut,
    std::mt19937_64& random) {
  {
    // This scope ends `first` before `next` is built: the second unpack has only what lies in the
    // storage to go on from, as after a restart.
    grade6::StreamedUnpack first(storage, std::string(kArchive), kTarget, kMarker, kLimits,
                                 kSource);
    platform::Status taken = first.takeHead(wholeAnswer(archive.size()));
    for (std::size_t at = 0; taken && at < cut;) {
      // Pieces are measured against the cut, not the archive's end, so the feeding stops exactly
      // at `cut`. A cut of 0 feeds nothing after the head.
      const std::size_t piece = nextPiece(random, cut - at);
      taken = first.take(archive.subspan(at, piece));
      at += piece;
    }
    if (taken) first.abandon();
  }
  grade6::StreamedUnpack next(storage, std::string(kArchive), kTarget, kMarker, kLimits, kSource);
  std::size_t from = 0;
  platform::ResponseHead head = wholeAnswer(archive.size());
  // Without a resume point the second unpack gets the whole body again with status 200, from byte
  // 0.
  if (auto rest = next.resumeFrom()) {
    if (rest->from >= archive.size())
      return {platform::Error{"asked for the rest from past the end"}, {}};
    from = static_cast<std::size_t>(rest->from);
    head.status = 206;
    // The range names its last byte, not the one past it. With 100 bytes and a resume from 40, the
    // length is 60 and the range is 40 to 99 of 100; the check above keeps it from being empty.
    head.contentLength = archive.size() - from;
    head.contentRange = platform::ResponseHead::Range{from, archive.size() - 1, archive.size()};
  }
  platform::Status status = next.takeHead(head);
  for (std::size_t at = from; status && at < archive.size();) {
    const std::size_t piece = nextPiece(random, archive.size() - at);
    status = next.take(archive.subspan(at, piece));
    at += piece;
  }
  if (status) status = next.finish();
  return {status, next.lines()};
}

// The lines with the free bytes of the file system, which change from one run to the next, left
// out of the failures that tell them.
std::vector<std::string> withoutFreeBytes(std::vector<std::string> lines) {
  // Static, so the pattern is compiled once and not for each input.
  static const std::regex kFree("only [0-9]+ are free|the [0-9]+ bytes free");
  for (std::string& line : lines) line = std::regex_replace(line, kFree, "(free)");
  return lines;
}

bool isEntryLine(const std::string& line) {
  // rfind with position 0 looks only at the start of the line, so this is a prefix test.
  return line.rfind("DIR  --->", 0) == 0 || line.rfind("FILE --->", 0) == 0 ||
         line.rfind("SKIP --->", 0) == 0;
}

}  // namespace

std::string streamAndCheck(const fs::path& root, std::span<const std::uint8_t> archive) {
  const fs::path privateRoot = root / "private";
  const fs::path installRoot = root / "install";
  clear(root);
  platform::Storage storage(privateRoot, installRoot);

  std::mt19937_64 random(hashOf(archive));
  platform::Status unpacked;
  std::vector<std::string> lines;
  {
    // The unpack is destroyed before the folders are checked, so they are judged after its
    // destructor has run; its lines are copied out first.
    grade6::StreamedUnpack unpack(storage, std::string(kArchive), kTarget, kMarker, kLimits);
    for (std::size_t at = 0; unpacked && at < archive.size();) {
      const std::size_t piece = nextPiece(random, archive.size() - at);
      unpacked = unpack.take(archive.subspan(at, piece));
      at += piece;
    }
    // After a refusal one more byte is offered and then finish() is called; success of either
    // breaks the promise.
    if (unpacked) {
      unpacked = unpack.finish();
    } else if (unpack.take(archive.first(std::min<std::size_t>(archive.size(), 1))) ||
               unpack.finish()) {
      return "a piece was taken after a refused one";
    }
    lines = unpack.lines();
  }

  if (std::string stray = strayWrite(root); !stray.empty()) return stray;
  if (storage.exists(kArchive)) return "an archive file was written";
  if (storage.exists(kStaging)) return "the staging folder is left";

  // Also keeps the code below within bounds: on failure it uses lines.size() - 1 and lines.back(),
  // which need at least one line.
  if (!unpacked && lines.empty()) return "failed without a line: " + unpacked.error();
  const auto failures = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("unzip failed: ", 0) == 0;
  });
  // On failure the last line is left out, being the failure line checked below: of 3 lines the
  // first 2 must be entries.
  const std::size_t entryLines = unpacked ? lines.size() : lines.size() - 1;
  if (!std::all_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(entryLines),
                   isEntryLine))
    return "a line that is no entry's before the end";
  if (unpacked) {
    if (!storage.exists(kMarker)) return "unpacked without the marker";
    if (failures != 0) return "unpacked, yet a failure was logged";
  } else {
    if (failures != 1 || lines.back().rfind("unzip failed: ", 0) != 0)
      return "failed with " + std::to_string(failures) + " failure lines: " + unpacked.error();
    // An empty list allows no name at all, and a target folder that does not exist passes, because
    // its iterator starts at the end.
    if (fs::path p = stranger(privateRoot / grade6::layout::kStorageRoot / kTarget, {}); !p.empty())
      return "failed, yet this is left: " + p.string();
    if (fs::path p = stranger(privateRoot / grade6::layout::kStorageRoot, {kTarget}); !p.empty())
      return "failed, yet this is left: " + p.string();
  }

  // With no bytes there is nowhere to cut, and the remainder by size zero below would be
  // undefined.
  if (archive.empty()) return {};
  const auto whole = snapshot(root);
  clear(root);
  // From 0 to size - 1, so at least one byte is always missing when the first unpack stops.
  const std::size_t cut = static_cast<std::size_t>(random() % archive.size());
  auto [resumed, resumedLines] = cutAndGoOn(storage, archive, cut, random);
  if (resumed.ok() != unpacked.ok())
    return "cut at " + std::to_string(cut) + ", it " + (resumed ? "succeeded" : "failed") +
           " where in one go it did not: " + (resumed ? unpacked.error() : resumed.error());
  // The plain comparison comes first, so the regular expression runs only when the lines differ.
  if (resumedLines != lines && withoutFreeBytes(resumedLines) != withoutFreeBytes(lines))
    return "cut at " + std::to_string(cut) + ", its lines differ from those in one go";
  if (snapshot(root) != whole)
    return "cut at " + std::to_string(cut) + ", it leaves other files than in one go";
  return {};
}

}  // namespace g6fuzz::stream
