#include "content/streamed_unpack.hpp"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>

#include "content/storage_layout.hpp"
#include "content/streamed_unpack_journal.hpp"
#include "content/streamed_unpack_writers.hpp"
#include "content/unpack_paths.hpp"
#include "platform/storage/no_space.hpp"
#include "platform/storage/staged_file.hpp"
#include "platform/usable_cores.hpp"
#include "platform/zip/zip_stream.hpp"

namespace grade6 {

using unpack::fileOf;
using unpack::join;

namespace {

// Staging folders in use by an unpack of this process: a second download of the same item
// under way at once stages beside the first, not into it. Merges into the storage take turns.
std::mutex busyMutex;
std::set<std::string> busyStaging;
std::mutex mergeMutex;

// What stops the body once a writer has failed; the writer's own failure is told instead.
constexpr const char* kWriterFailed = "a writer failed";

// Writer threads beside the one that reads the body: two per core, as a writer often waits for
// the disk, capped; none on a single core, where the reading thread does it all fastest.
unsigned writersFor(const UnpackLimits& limits) {
  if (limits.workers != 0) return limits.workers == 1 ? 0 : limits.workers;
  const unsigned cores = platform::usableCores();
  return cores == 1 ? 0 : std::min(2 * cores, UnpackLimits::kMaxWorkers);
}

// Flushes at once before the merge: they wait on the disk, not the cores, and on a virtual disk
// 16 flush the 2,000 files of a large lesson in about 35 ms where 8 take about 47.
constexpr unsigned kFlushThreads = 16;

// The file or folder a name stands for, as the writers' files are kept: "f3/a" for "f3/./a/".
std::string pathKey(std::string_view name) {
  std::string key = fileOf(name);
  while (!key.empty() && key.back() == '/') key.pop_back();
  return key;
}

bool isFolderName(std::string_view name) {
  return !name.empty() && name.back() == '/';
}

// Whether removing what a file entry partly wrote would take a kept file with it: it wrote over
// the file of an entry already whole, or stands above one. A folder entry leaves nothing to
// remove, and kept files may well be in its folder.
bool removingTakesKept(const std::vector<platform::StreamedEntry>& ended,
                       std::string_view partial) {
  if (isFolderName(partial)) return false;
  const std::string key = pathKey(partial);
  return std::any_of(ended.begin(), ended.end(), [&](const platform::StreamedEntry& entry) {
    if (entry.isFolder()) return false;
    const std::string file = pathKey(entry.name);
    return file == key ||
           (file.starts_with(key) && file.size() > key.size() && file[key.size()] == '/');
  });
}

// What an If-Range can name of an answer: its ETag when strong, else its Last-Modified.
std::string validatorOf(const platform::ResponseHead& head) {
  return !head.etag.empty() && !head.etag.starts_with("W/") ? head.etag : head.lastModified;
}

// Whether an answer carries the validator an If-Range named, as a strong ETag or as its
// Last-Modified: only then is it of the body that validator was taken from.
bool carries(const platform::ResponseHead& head, const std::string& validator) {
  return (head.etag == validator && !head.etag.starts_with("W/")) || head.lastModified == validator;
}

class HeldFile final : public platform::HeldBytes {
 public:
  explicit HeldFile(const platform::ScratchFile& file) : file_(file) {}
  std::uint64_t size() const override { return file_.size(); }
  platform::Status read(std::uint64_t at, std::span<std::uint8_t> into) const override {
    return file_.read(at, into);
  }

 private:
  const platform::ScratchFile& file_;
};

}  // namespace

struct StreamedUnpack::State final : platform::ZipStreamEvents {
  enum class Kind { Skipped, Folder, File };

  State(const platform::Storage& storage, std::string archive, UnpackLimits limits,
        std::string source)
      : storage(storage),
        archive(std::move(archive)),
        limits(limits),
        source(std::move(source)),
        stream(std::make_unique<platform::ZipStream>(*this, this->archive)) {}

  const platform::Storage& storage;
  std::string archive;
  UnpackLimits limits;
  std::string source;
  std::unique_ptr<platform::ZipStream> stream;
  std::string journalPath;               // empty: this unpack keeps nothing
  std::optional<ResumeJournal> kept;     // what a cut unpack of the source left, until the head
  std::optional<JournalWriter> journal;  // while the unpack can be resumed
  bool headTaken = false;
  std::string target;   // "orvin/grd06/olum/"
  std::string staging;  // "orvin/grd06/olum/.f3.zip.unpacking"
  std::string marker;   // relative to the target: "f3"
  std::optional<std::string> failed;
  bool abandoned = false;
  bool overAgain = false;    // the rest was of another body: the whole is to be asked for
  bool mistakenEnd = false;  // a writer failed an entry cut where a descriptor seemed to be
  std::set<std::uint64_t> foundEnds;  // the entries handed over so, by offset
  bool begun = false;
  std::vector<std::string> lines;

  std::uint64_t available = 0;
  std::uint64_t needed = 0;
  Kind kind = Kind::Skipped;
  std::string entryName;
  std::uint64_t entryBytes = 0;
  bool sizeKnown = true;
  std::optional<platform::StagedFile> file;
  std::string lastFolder;
  std::map<std::uint64_t, std::size_t> lineOf;  // entry offset to its line
  std::optional<platform::ScratchFile> heldBytes;

  bool writersTried = false;
  bool handOver = false;      // the entry about to begin goes to the writers
  bool handedOver = false;    // the entry under way went to them
  bool inflatedOver = false;  // and goes inflated: its sizes follow its data
  // The entries handed over and not yet written, by offset, with the files they write: no
  // other entry touches those files meanwhile.
  std::map<std::uint64_t, std::string> writing;
  std::set<std::string> writingFiles;
  // Ended entries not yet in the journal, in archive order: each waits for its file.
  std::deque<platform::StreamedEntry> unjournaled;
  std::unique_ptr<StreamedUnpackWriters> writers;

  ~State() override {
    writers.reset();
    release();
  }

  void release() {
    if (staging.empty()) return;
    std::lock_guard lock(busyMutex);
    busyStaging.erase(staging);
  }

  platform::Status fail(const std::string& why) {
    if (failed) return platform::Error{*failed};
    // A writer's failure comes before the reading thread's: its entry came first.
    std::string reason = why;
    if (writers) {
      if (auto first = writers->settle()) {
        reason = first->why;
        if (auto line = lineOf.find(first->offset); line != lineOf.end())
          lines.resize(line->second + 1);
        mistakenEnd = mistakenEnd || foundEnds.contains(first->offset);
      }
      writers.reset();
    }
    failed = reason;
    file.reset();
    heldBytes.reset();
    lines.push_back("unzip failed: " + archive + ": " + reason);
    dropJournal();
    if (begun) (void)storage.removeAll(staging);
    return platform::Error{reason};
  }

  // Takes what the writers finished: their files are free again, and the entries whole in
  // archive order go into the journal.
  void pump() {
    if (writers)
      for (std::uint64_t offset : writers->takeWritten())
        if (auto it = writing.find(offset); it != writing.end()) {
          writingFiles.erase(it->second);
          writing.erase(it);
        }
    while (!unjournaled.empty() && !writing.contains(unjournaled.front().offset)) {
      if (journal) journalFailed(journal->ended(unjournaled.front()));
      unjournaled.pop_front();
    }
  }

  // Waits for the writers to be done with every entry handed over whole.
  platform::Status settleWriters() {
    if (!writers) return {};
    if (writers->settle()) return platform::Error{kWriterFailed};
    pump();
    return {};
  }

  // Before anything is made at `name`: a file a writer is still writing there, or above it,
  // is written first, so that what happens does not hang on the writers' pace.
  platform::Status clearOfWriters(std::string_view name) {
    if (writingFiles.empty()) return {};
    const std::string key = pathKey(name);
    bool clear = !writingFiles.contains(key);
    for (std::size_t slash = key.find('/'); clear && slash != std::string::npos;
         slash = key.find('/', slash + 1))
      clear = !writingFiles.contains(key.substr(0, slash));
    return clear ? platform::Status{} : settleWriters();
  }

  void dropJournal() {
    if (journal) (void)journal->close();
    journal.reset();
    unjournaled.clear();
    kept.reset();
    if (!journalPath.empty()) (void)storage.removeFile(journalPath);
  }

  // A journal that cannot be written makes the unpack one that cannot be resumed, no more.
  void journalFailed(const platform::Status& written) {
    if (!written) dropJournal();
  }

  // What entryBegun and entryEnded made of an entry ended before.
  void keptEntry(const platform::StreamedEntry& entry) {
    if (escapesTarget(entry.name)) {
      lines.push_back("SKIP --->" + entry.name);
    } else if (entry.isFolder()) {
      lines.push_back("DIR  --->" + entry.name);
    } else {
      lineOf[entry.offset] = lines.size();
      lines.push_back(unpack::entryLine(entry.name, entry.compressionRate()));
    }
  }

  // Each kept file as its entry ended it: the last entry of each name, its size and CRC.
  platform::Status checkKept(const ResumeJournal& journal) {
    std::map<std::string, const platform::StreamedEntry*> last;
    for (const platform::StreamedEntry& entry : journal.entries) last[fileOf(entry.name)] = &entry;
    for (const auto& [file, entry] : last) {
      const std::string& name = entry->name;
      if (escapesTarget(name) || entry->isFolder()) continue;
      const auto path = storage.privatePath(join(staging, name));
      std::error_code error;
      if (std::filesystem::file_size(path, error) != entry->size || error)
        return platform::Error{name + ": the kept file is not as its entry ended"};
      auto crc = platform::crcOfFile(path);
      if (!crc || *crc != entry->crc)
        return platform::Error{name + ": the kept file is not as its entry ended"};
    }
    return {};
  }

  // The rest of another body, or of one that cannot be told the same: what was kept and what
  // came go, with no line of a failure, since the archive is not at fault.
  platform::Status startOver() {
    dropJournal();
    (void)storage.removeAll(staging);
    begun = false;
    overAgain = true;
    failed = "the rest came of another version of the archive";
    return platform::Error{*failed};
  }

  platform::Status takeHead(const platform::ResponseHead& head) {
    headTaken = true;
    if (head.status == 206) {
      const auto& range = head.contentRange;
      if (!kept || !range || range->first != kept->offset() ||
          (range->total && *range->total != kept->length))
        return fail("the server sent another part of the archive");
      // A server that answers the range whatever If-Range names sends the rest of whatever it
      // has now: only the validator asked for says it is the body kept.
      if (!carries(head, kept->validator)) return startOver();
      if (auto checked = checkKept(*kept); !checked) return fail(checked.error());
      // What the entries begun and not ended partly wrote goes; a folder entry made its folder
      // and nothing more, and what is kept in that folder stays.
      for (const std::string& begun : kept->begun)
        if (!escapesTarget(begun) && !isFolderName(begun))
          if (auto removed = storage.removeAll(join(staging, begun)); !removed)
            return fail(removed.error());
      for (const platform::StreamedEntry& entry : kept->entries) keptEntry(entry);
      // Counted as if they came now: the free bytes were measured with them on the disk.
      for (const platform::StreamedEntry& entry : kept->entries)
        if (!escapesTarget(entry.name) && !entry.isFolder()) {
          needed += entry.size;
          available += entry.size;
        }
      stream->resumeAt(kept->offset(), kept->entries);
      kept.reset();
      auto extended = JournalWriter::extend(storage, journalPath);
      if (extended) journal.emplace(std::move(*extended));
      return {};
    }
    if (kept) {
      // The whole body again: what was kept goes.
      dropJournal();
      if (auto started = begin(); !started) return started;
    }
    const std::string validator = validatorOf(head);
    if (!journalPath.empty() && head.contentLength && *head.contentLength > 0 &&
        !validator.empty()) {
      ResumeJournal header{source, validator, *head.contentLength, {}, {}};
      auto started = JournalWriter::start(storage, journalPath, header);
      if (started) journal.emplace(std::move(*started));
    }
    return {};
  }

  // Cut short: what can be resumed stays, and nothing of the entry under way.
  // The writers are done by now.
  bool keepForResume() {
    if (!journal && !(kept && !headTaken)) return false;
    pump();
    if (journal) (void)journal->close();
    journal.reset();
    if (file || handedOver) {
      file.reset();
      handedOver = inflatedOver = false;
      if (kind == Kind::File && !escapesTarget(entryName) &&
          (removingTakesKept(stream->entries(), entryName) ||
           !storage.removeAll(join(staging, entryName))))
        return false;
    }
    heldBytes.reset();
    return true;
  }

  platform::Status begin() {
    begun = true;
    needed = 0;
    if (auto free = storage.availableBytes(); free)
      available = *free;
    else
      return fail(free.error());
    if (auto cleared = storage.removeAll(staging); !cleared) return fail(cleared.error());
    if (auto made = storage.makeFolder(staging); !made) return fail(made.error());
    return {};
  }

  platform::Status count(std::uint64_t bytes) {
    needed = bytes > ~std::uint64_t{0} - needed ? ~std::uint64_t{0} : needed + bytes;
    if (needed > available)
      return platform::Error{platform::noSpaceReason("the entries need " + std::to_string(needed) +
                                                     " bytes, only " + std::to_string(available) +
                                                     " are free")};
    return {};
  }

  bool takesCompressed(const platform::StreamedEntry& entry) override {
    handOver = writersTake(entry);
    return handOver;
  }

  // Whether the writers write this entry; started for the first one they do.
  bool writersTake(const platform::StreamedEntry& entry) {
    // Held bytes are read back at the end, where the order of the failures is the reading
    // thread's alone.
    if (heldBytes || entry.isFolder() || escapesTarget(entry.name)) return false;
    if (!writersTried) {
      writersTried = true;
      if (const unsigned threads = writersFor(limits); threads > 0)
        writers = StreamedUnpackWriters::start(threads);
    }
    return writers != nullptr;
  }

  bool findsEnd(const platform::StreamedEntry& entry) override {
    return limits.findEnds && writersTake(entry);
  }

  platform::Status entryCompressed(std::span<const std::uint8_t> bytes) override {
    if (!writers->add(bytes)) return platform::Error{kWriterFailed};
    return {};
  }

  platform::Status entryBegun(const platform::StreamedEntry& entry) override {
    handedOver = std::exchange(handOver, false);
    // Sizes that follow the data: this thread inflates, a writer writes what comes of it.
    inflatedOver = !entry.sizeKnown && writersTake(entry);
    handedOver = handedOver || inflatedOver;
    if (writers && writers->failed()) return platform::Error{kWriterFailed};
    pump();
    if (journal) journalFailed(journal->begun(entry));
    entryName = entry.name;
    entryBytes = 0;
    sizeKnown = entry.sizeKnown;
    if (escapesTarget(entry.name)) {
      kind = Kind::Skipped;
      lines.push_back("SKIP --->" + entry.name);
      return {};
    }
    const std::string path = join(staging, entry.name);
    if (auto clear = clearOfWriters(entry.name); !clear) return clear;
    if (entry.isFolder()) {
      kind = Kind::Folder;
      lines.push_back("DIR  --->" + entry.name);
      lastFolder.clear();
      return storage.makeFolder(path);
    }
    kind = Kind::File;
    lineOf[entry.offset] = lines.size();
    lines.push_back(unpack::entryLine(entry.name, entry.compressionRate()));
    if (entry.sizeKnown) {
      platform::Status fits = count(entry.size);
      if (fits && entry.size > limits.maxEntryBytes)
        fits = platform::Error{entry.name + ": entry of " + std::to_string(entry.size) +
                               " bytes, more than " + std::to_string(limits.maxEntryBytes)};
      // A size found ahead may be a descriptor's spelt inside the data, not the entry's.
      if (!fits && entry.endFound) mistakenEnd = true;
      if (!fits) return fits;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder != lastFolder) {
      if (auto made = storage.makeFolder(folder); !made) return made;
      lastFolder = folder;
    }
    if (handedOver) {
      if (entry.endFound) foundEnds.insert(entry.offset);
      const std::string key = pathKey(entry.name);
      writing[entry.offset] = key;
      writingFiles.insert(key);
      writers->begin(entry, storage.privatePath(path),
                     inflatedOver ? StreamedUnpackWriters::Bytes::Inflated
                                  : StreamedUnpackWriters::Bytes::Compressed);
      return {};
    }
    auto created = platform::StagedFile::create(storage.privatePath(path));
    if (!created) return platform::Error{created.error()};
    file.emplace(std::move(*created));
    return {};
  }

  platform::Status entryData(std::span<const std::uint8_t> piece) override {
    if (kind != Kind::File) return {};
    entryBytes += piece.size();
    if (!sizeKnown) {
      if (entryBytes > limits.maxEntryBytes)
        return platform::Error{entryName + ": entry of more than " +
                               std::to_string(limits.maxEntryBytes) + " bytes"};
      if (auto counted = count(piece.size()); !counted) return counted;
    }
    if (inflatedOver) {
      if (!writers->add(piece)) return platform::Error{kWriterFailed};
      return {};
    }
    return file->append(piece);
  }

  platform::Status entryEnded(const platform::StreamedEntry& entry) override {
    if (kind == Kind::File && !sizeKnown)
      lines[lineOf[entry.offset]] = unpack::entryLine(entry.name, entry.compressionRate());
    if (handedOver) {
      // Its inflated bytes, when they came over, were checked by now.
      writers->seal();
      handedOver = inflatedOver = false;
    } else if (kind == Kind::File) {
      platform::Status closed = file->close();
      file.reset();
      if (!closed) return closed;
    }
    // Only once its file is whole, and every file before it.
    if (journal) unjournaled.push_back(entry);
    pump();
    return {};
  }

  platform::Status holdBegun(std::uint64_t) override {
    // What came before the held bytes is written as it came.
    if (auto settled = settleWriters(); !settled) return settled;
    auto created = platform::ScratchFile::create(storage.privatePath(staging));
    if (!created) return platform::Error{created.error()};
    heldBytes.emplace(std::move(*created));
    return {};
  }

  platform::Status held(std::span<const std::uint8_t> bytes) override {
    if (heldBytes->size() + bytes.size() > available)
      return platform::Error{platform::noSpaceReason("the held bytes need more than the " +
                                                     std::to_string(available) + " bytes free")};
    return heldBytes->append(bytes);
  }

  // Every entry of the directory as the tree to merge holds it: each file of its size, the
  // last entry of a name counting, and each folder a folder. Whatever took a file away since
  // its entry ended (a resume above all) fails the unpack here, before the marker appears.
  platform::Status checkStaged(const std::vector<platform::DirectoryRecord>& records) const {
    std::vector<const platform::DirectoryRecord*> byOffset;
    for (const platform::DirectoryRecord& record : records)
      if (!record.symbolicLink && !escapesTarget(record.name)) byOffset.push_back(&record);
    std::stable_sort(byOffset.begin(), byOffset.end(),
                     [](auto* a, auto* b) { return a->offset < b->offset; });
    std::map<std::string, const platform::DirectoryRecord*> last;
    for (const platform::DirectoryRecord* record : byOffset) last[pathKey(record->name)] = record;
    for (const auto& [key, record] : last) {
      const auto path = storage.privatePath(join(staging, key));
      std::error_code error;
      const auto status = std::filesystem::symlink_status(path, error);
      const bool there =
          !error && (isFolderName(record->name)
                         ? std::filesystem::is_directory(status)
                         : std::filesystem::is_regular_file(status) &&
                               std::filesystem::file_size(path, error) == record->size && !error);
      if (!there)
        return platform::Error{record->name + ": not on the disk as the directory has it"};
    }
    return {};
  }

  platform::Status finish() {
    // From here on the unpack is not taken up again: a kill during the merge leaves a staging
    // folder for the sweep to settle.
    dropJournal();
    if (auto settled = settleWriters(); !settled) return fail(settled.error());
    std::optional<HeldFile> held;
    if (heldBytes) held.emplace(*heldBytes);
    auto records = stream->finish(held ? &*held : nullptr);
    heldBytes.reset();
    if (!records) return fail(records.error());
    writers.reset();
    if (records->empty()) return fail("the archive holds no entries");
    // A link's kind is in the directory alone: what its entry wrote goes again.
    for (const platform::DirectoryRecord& record : *records) {
      if (!record.symbolicLink || escapesTarget(record.name)) continue;
      if (auto line = lineOf.find(record.offset); line != lineOf.end())
        lines[line->second] = "SKIP --->" + record.name;
      if (auto removed = storage.removeAll(join(staging, record.name)); !removed)
        return fail(removed.error());
    }
    if (auto staged = checkStaged(*records); !staged) return fail(staged.error());
    if (!storage.exists(join(staging, marker))) return fail("the archive holds no " + marker);
    // On the disk before the rename that makes the marker appear.
    if (auto synced = storage.syncTree(staging, kFlushThreads); !synced)
      return fail(synced.error());
    std::lock_guard lock(mergeMutex);
    if (auto merged = storage.mergeFolder(staging, target); !merged) return fail(merged.error());
    return {};
  }
};

StreamedUnpack::StreamedUnpack(const platform::Storage& storage, std::string archive,
                               std::string_view targetFolder, std::string_view readyMarker,
                               UnpackLimits limits, std::string source)
    : state_(std::make_unique<State>(storage, std::move(archive), limits, std::move(source))) {
  State& s = *state_;
  s.target = join(layout::kStorageRoot, targetFolder);
  std::string_view marker = readyMarker;
  while (!marker.empty() && marker.back() == '/') marker.remove_suffix(1);
  if (marker.size() <= s.target.size() || marker.substr(0, s.target.size()) != s.target) {
    (void)s.fail("the ready marker " + std::string(readyMarker) + " is not under " + s.target);
    return;
  }
  s.marker = std::string(marker.substr(s.target.size()));
  const std::string archiveName = std::filesystem::path(s.archive).filename().string();
  const std::string staging = join(s.target, stagingName(archiveName));
  {
    std::lock_guard lock(busyMutex);
    std::string name = staging;
    for (int n = 2; busyStaging.contains(name); ++n) name = staging + "." + std::to_string(n);
    busyStaging.insert(name);
    s.staging = name;
  }
  // Only the first unpack of an item at once keeps anything: a second stages beside it.
  if (!s.source.empty() && s.staging == staging) {
    s.journalPath = join(s.target, journalName(archiveName));
    s.kept = readJournal(s.storage, s.journalPath);
    if (s.kept &&
        (s.kept->source != s.source || s.kept->offset() == 0 || !s.storage.isFolder(s.staging) ||
         std::any_of(s.kept->begun.begin(), s.kept->begun.end(), [&](const std::string& begun) {
           return removingTakesKept(s.kept->entries, begun);
         })))
      s.kept.reset();
  }
  if (s.kept) {
    s.begun = true;
    if (auto free = s.storage.availableBytes(); free)
      s.available = *free;
    else
      (void)s.fail(free.error());
    return;
  }
  if (!s.journalPath.empty()) (void)s.storage.removeFile(s.journalPath);
  (void)s.begin();
}

std::optional<platform::RangeRequest> StreamedUnpack::resumeFrom() const {
  const State& s = *state_;
  if (s.failed || !s.kept) return {};
  return platform::RangeRequest{s.kept->offset(), s.kept->validator};
}

platform::Status StreamedUnpack::takeHead(const platform::ResponseHead& head) {
  State& s = *state_;
  if (s.failed) return platform::Error{*s.failed};
  try {
    return s.takeHead(head);
  } catch (const std::bad_alloc&) {
    return s.fail("out of memory");
  }
}

StreamedUnpack::~StreamedUnpack() = default;

platform::Status StreamedUnpack::take(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  if (s.failed) return platform::Error{*s.failed};
  try {
    // Taken without a head: from the body's start, as one that cannot be resumed.
    if (!s.headTaken && s.kept) {
      s.headTaken = true;
      s.dropJournal();
      if (auto started = s.begin(); !started) return started;
    }
    if (s.writers && s.writers->failed()) return s.fail(kWriterFailed);
    if (auto fed = s.stream->feed(bytes); !fed) return s.fail(fed.error());
  } catch (const std::bad_alloc&) {
    return s.fail("out of memory");
  }
  return {};
}

platform::Status StreamedUnpack::finish() {
  State& s = *state_;
  if (s.failed) return platform::Error{*s.failed};
  try {
    return s.finish();
  } catch (const std::bad_alloc&) {
    return s.fail("out of memory");
  }
}

void StreamedUnpack::abandon() {
  State& s = *state_;
  if (s.failed) return;
  // An entry whose bytes had all come and that proved broken fails the unpack of itself.
  if (s.writers) {
    if (s.writers->settle()) {
      (void)s.fail(kWriterFailed);
      return;
    }
    s.pump();
    s.writers.reset();
  }
  if (!s.keepForResume()) {
    s.dropJournal();
    s.file.reset();
    s.heldBytes.reset();
    if (s.begun) (void)s.storage.removeAll(s.staging);
  }
  s.abandoned = true;
  s.failed = "the body was cut short";
  s.lines.clear();
}

void StreamedUnpack::forgetKept() {
  State& s = *state_;
  s.writers.reset();
  if (s.journalPath.empty()) return;
  s.dropJournal();
  s.file.reset();
  s.heldBytes.reset();
  (void)s.storage.removeAll(s.staging);
}

bool StreamedUnpack::startsOver() const {
  return state_->overAgain || state_->mistakenEnd;
}

std::size_t StreamedUnpack::endsFoundAhead() const {
  return state_->foundEnds.size();
}

bool StreamedUnpack::mistookAnEnd() const {
  return state_->mistakenEnd;
}

bool StreamedUnpack::failed() const {
  return state_->failed && !state_->abandoned && !startsOver();
}

const std::vector<std::string>& StreamedUnpack::lines() const {
  return state_->lines;
}

platform::Status unpackArriving(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, std::span<const std::uint8_t> bytes,
                                std::string_view targetFolder, std::string_view readyMarker,
                                const UnpackLimits& limits, std::size_t piece) {
  auto unpack = std::make_unique<StreamedUnpack>(storage, std::string(archive), targetFolder,
                                                 readyMarker, limits);
  platform::Status status;
  for (bool again = true; again;) {
    status = {};
    for (std::size_t at = 0; status && at < bytes.size(); at += piece)
      status = unpack->take(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    if (status) status = unpack->finish();
    // As a download takes the body again.
    again = !status && unpack->mistookAnEnd();
    if (again) {
      UnpackLimits plain = limits;
      plain.findEnds = false;
      unpack.reset();
      unpack = std::make_unique<StreamedUnpack>(storage, std::string(archive), targetFolder,
                                                readyMarker, plain);
    }
  }
  log.write("The file is written.");
  for (const std::string& line : unpack->lines()) log.write(line);
  return status;
}

}  // namespace grade6
