#include "content/unzip_file.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "content/storage_layout.hpp"
#include "content/unpack_paths.hpp"
#include "platform/storage/no_space.hpp"
#include "platform/usable_cores.hpp"
#include "platform/zip/zip_archive.hpp"

namespace grade6 {

using unpack::fileOf;
using unpack::join;

namespace {

bool skipped(const platform::ZipEntry& entry) {
  return escapesTarget(entry.name) || entry.kind == platform::ZipEntry::Kind::SymbolicLink;
}

// How many threads inflate, from the cores this process may run on: two per core, since a
// worker often waits for the disk to take its writes, but with one core the calling thread
// alone, which is fastest there; capped, and never more than there are files.
unsigned workersFor(const UnpackLimits& limits, std::size_t files) {
  unsigned workers = limits.workers;
  if (workers == 0) {
    const unsigned cores = platform::usableCores();
    workers = std::min(cores == 1 ? 1 : 2 * cores, UnpackLimits::kMaxWorkers);
  }
  return static_cast<unsigned>(std::clamp<std::size_t>(files, 1, workers));
}

// The downloaded archive written to its file on a thread of its own while the unpack reads the
// same bytes; whatever is logged waits for it, so that "The file is written." still comes first
// and a failed write still ends the unpack with its one line. The archive is not flushed: it is
// deleted as soon as its entries are on the disk, and one torn by a power cut fails its resumed
// unpack, is deleted and is fetched again.
class ArchiveWrite {
 public:
  ArchiveWrite(const platform::Storage& storage, std::string_view archive,
               const platform::Bytes& bytes)
      : storage_(storage), archive_(archive), bytes_(bytes) {
    try {
      thread_ = std::jthread([this] { status_ = write(); });
    } catch (const std::system_error&) {
      status_ = write();
    }
  }
  // The write's result, once it is done; logs "The file is written." the first time it is.
  const platform::Status& wait(platform::DebugLog& log) {
    if (!waited_) {
      if (thread_.joinable()) thread_.join();
      waited_ = true;
      if (status_) log.write("The file is written.");
    }
    return status_;
  }

 private:
  platform::Status write() const {
    return storage_.writeFile(archive_, bytes_, platform::Flush::Never);
  }

  const platform::Storage& storage_;
  std::string_view archive_;
  const platform::Bytes& bytes_;
  platform::Status status_;
  bool waited_ = false;
  std::jthread thread_;  // last: joined before the rest goes
};

// One unpack: the archive's entries into the staging folder, then merged into the target.
struct Unpack {
  const platform::Storage& storage;
  platform::DebugLog& log;
  std::string_view archive;
  std::string target;   // "orvin/grd06/olum/"
  std::string staging;  // "orvin/grd06/olum/.f3.zip.unpacking"
  std::string marker;   // relative to the target: "f3"
  const UnpackLimits& limits;
  ArchiveWrite* write = nullptr;  // set while the archive is still being written

  // Before anything is logged or removed: the archive's file is written, or the unpack fails
  // as the write did, keeping no staging folder.
  std::optional<platform::Status> writeFailed() const {
    if (!write) return std::nullopt;
    const platform::Status& written = write->wait(log);
    if (written) return std::nullopt;
    log.write("unzip failed: " + std::string(archive) + ": " + written.error());
    (void)storage.removeAll(staging);
    return written;
  }

  // Every failure ends here: one log line, and nothing of the archive is kept.
  platform::Status fail(const std::string& why) const {
    if (auto failed = writeFailed()) return *failed;
    log.write("unzip failed: " + std::string(archive) + ": " + why);
    (void)storage.removeAll(staging);
    (void)storage.removeFile(archive);
    return platform::Error{why};
  }

  platform::Status run(const platform::ZipArchive& zip) const;
  // Inflates entry `index` of `zip` into its staged file; safe on any thread.
  std::optional<std::string> writeEntry(const platform::ZipArchive& zip, std::size_t index) const;
};

std::optional<std::string> Unpack::writeEntry(const platform::ZipArchive& zip,
                                              std::size_t index) const {
  const platform::ZipEntry& entry = zip.entries()[index];
  // A file that could not be created or written names itself, and the archive's faults name
  // the entry: each reason says once what it is about.
  auto written = storage.writeStagedFile(
      join(staging, entry.name), [&](const platform::Storage::Append& append) {
        return zip.inflateTo(index, limits.maxEntryBytes, append);
      });
  if (written) return std::nullopt;
  return written.error();
}

// The entries' results as the workers finish them, taken in archive order by the caller.
class Results {
 public:
  explicit Results(std::size_t count) : done_(count, 0), errors_(count) {}

  void finish(std::size_t index, std::optional<std::string> error) {
    {
      std::lock_guard lock(mutex_);
      done_[index] = 1;
      errors_[index] = std::move(error);
      if (errors_[index]) firstFailed_ = std::min(firstFailed_, index);
    }
    changed_.notify_all();
  }
  std::optional<std::string> waitFor(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[index] != 0; });
    return errors_[index];
  }
  // Entries after a failure need no work: the unpack fails at the first one anyway.
  bool needed(std::size_t index) {
    std::lock_guard lock(mutex_);
    return index < firstFailed_ && !stopped_;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> done_;
  std::vector<std::optional<std::string>> errors_;
  std::size_t firstFailed_ = ~std::size_t{0};
  bool stopped_ = false;
};

platform::Status Unpack::run(const platform::ZipArchive& zip) const {
  const auto& entries = zip.entries();
  if (entries.empty()) return fail("the archive holds no entries");

  auto available = storage.availableBytes();
  if (!available) return fail(available.error());
  std::uint64_t needed = 0;
  std::map<std::string, int> writesOf;  // how many entries write each file
  for (const platform::ZipEntry& entry : entries) {
    if (skipped(entry) || entry.isFolder()) continue;
    needed = entry.size > ~std::uint64_t{0} - needed ? ~std::uint64_t{0} : needed + entry.size;
    ++writesOf[fileOf(entry.name)];
  }
  // The workers' entries, in archive order. Entries that write the same file as another ("a"
  // twice, "a" and "./a") are left to this thread, in archive order, so that the last one wins
  // as it does one entry after the other.
  std::vector<std::size_t> files;
  std::vector<char> byCaller(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const platform::ZipEntry& entry = entries[i];
    if (skipped(entry) || entry.isFolder()) continue;
    if (writesOf[fileOf(entry.name)] > 1)
      byCaller[i] = 1;
    else
      files.push_back(i);
  }
  if (needed > *available)
    return fail(platform::noSpaceReason("the entries need " + std::to_string(needed) +
                                        " bytes, only " + std::to_string(*available) + " are free"));

  // A staging folder left by an unpack that was cut short starts over.
  if (auto cleared = storage.removeAll(staging); !cleared) return fail(cleared.error());
  if (auto made = storage.makeFolder(staging); !made) return fail(made.error());

  // Folders first, on this thread and in archive order, so that the workers only create files.
  // The first folder that cannot be made ends the unpack at its entry.
  std::vector<std::optional<std::string>> folderErrors(entries.size());
  std::string lastParent;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const platform::ZipEntry& entry = entries[i];
    if (skipped(entry)) continue;
    std::string folder = join(staging, entry.name);
    if (!entry.isFolder()) folder = folder.substr(0, folder.rfind('/'));
    if (folder == lastParent) continue;
    if (auto made = storage.makeFolder(folder); !made) {
      folderErrors[i] = made.error();
      break;
    }
    lastParent = folder;
  }
  const std::size_t reachable =
      static_cast<std::size_t>(std::find_if(folderErrors.begin(), folderErrors.end(),
                                            [](const auto& error) { return error.has_value(); }) -
                               folderErrors.begin());

  Results results(entries.size());
  std::atomic<std::size_t> nextFile{0};
  auto work = [&](const platform::ZipArchive& reader) {
    for (std::size_t k = nextFile++; k < files.size(); k = nextFile++) {
      const std::size_t index = files[k];
      if (index >= reachable || !results.needed(index)) {
        results.finish(index, std::nullopt);
        continue;
      }
      try {
        results.finish(index, writeEntry(reader, index));
      } catch (const std::bad_alloc&) {
        results.finish(index, "out of memory");
      }
    }
  };
  // Each worker reads through a handle of its own: this thread keeps the first.
  std::vector<platform::ZipArchive> readers;
  std::vector<std::jthread> pool;
  const unsigned workers = workersFor(limits, files.size());
  if (workers > 1) {
    try {
      for (unsigned w = 0; w < workers; ++w)
        if (auto reader = zip.reopen()) readers.push_back(std::move(*reader));
      for (const platform::ZipArchive& reader : readers) pool.emplace_back(work, std::cref(reader));
    } catch (const std::system_error&) {
      // Fewer threads than cores: the ones that started share the work.
    }
  }
  // The workers are stopped and waited for before anything is removed or returned.
  auto finish = [&] {
    results.stop();
    pool.clear();
  };
  auto stopAndFail = [&](const std::string& why) {
    finish();
    return fail(why);
  };
  if (write && !write->wait(log)) {
    finish();
    return *writeFailed();
  }

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const platform::ZipEntry& entry = entries[i];
    if (skipped(entry)) {
      log.write("SKIP --->" + entry.name);
      continue;
    }
    if (entry.isFolder()) {
      log.write("DIR  --->" + entry.name);
      if (folderErrors[i]) return stopAndFail(*folderErrors[i]);
      continue;
    }
    log.write(unpack::entryLine(entry.name, entry.compressionRate));
    if (folderErrors[i]) return stopAndFail(*folderErrors[i]);
    auto error = pool.empty() || byCaller[i] ? writeEntry(zip, i) : results.waitFor(i);
    if (error) return stopAndFail(*error);
  }
  finish();
  if (!storage.exists(join(staging, marker))) return fail("the archive holds no " + marker);
  // On the disk before the rename that makes the marker appear: a ready lesson is whole even
  // after a power cut. The flushes wait on the disk, not the cores: as many as unpack at most.
  if (auto synced = storage.syncTree(staging, UnpackLimits::kMaxWorkers); !synced)
    return fail(synced.error());
  if (auto merged = storage.mergeFolder(staging, target); !merged) return fail(merged.error());
  if (auto removed = storage.removeFile(archive); !removed) log.write("unzip: " + removed.error());
  return {};
}

// The unpack for `archive` under `targetFolder`, or a failure already logged; `open` opens the
// archive once its path is known to stay in the storage.
template <class Open>
platform::Status unpackWith(const platform::Storage& storage, platform::DebugLog& log,
                            std::string_view archive, std::string_view targetFolder,
                            std::string_view readyMarker, const UnpackLimits& limits, Open open,
                            ArchiveWrite* write = nullptr) {
  const std::string target = join(layout::kStorageRoot, targetFolder);
  Unpack unpack{storage,
                log,
                archive,
                target,
                join(target, stagingName(std::filesystem::path(archive).filename().string())),
                "",
                limits,
                write};
  std::string_view marker = readyMarker;
  while (!marker.empty() && marker.back() == '/') marker.remove_suffix(1);
  if (marker.size() <= target.size() || marker.substr(0, target.size()) != target)
    return unpack.fail("the ready marker " + std::string(readyMarker) + " is not under " + target);
  unpack.marker = std::string(marker.substr(target.size()));
  try {
    // privatePath() asserts on a path that leaves the storage; this one comes from the caller.
    if (platform::escapesRoot(archive)) return unpack.fail("refused archive path");
    auto opened = open(storage.privatePath(archive));
    if (!opened) return unpack.fail(opened.error());
    return unpack.run(*opened);
  } catch (const std::bad_alloc&) {
    return unpack.fail("out of memory");
  }
}

}  // namespace

platform::Status storeAndUnpack(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, const platform::Bytes& bytes,
                                std::string_view targetFolder, std::string_view readyMarker,
                                const UnpackLimits& limits) {
  ArchiveWrite write(storage, archive, bytes);
  // The bytes in hand are the archive: read from them, not from the file being written.
  return unpackWith(
      storage, log, archive, targetFolder, readyMarker, limits,
      [&](const std::filesystem::path& file) {
        return platform::ZipArchive::openInMemory(bytes, file.string());
      },
      &write);
}

bool escapesTarget(std::string_view name) {
  return platform::escapesRoot(name);
}

std::string stagingName(std::string_view archiveName) {
  return std::string(".").append(archiveName).append(".unpacking");
}

platform::Status unzipFile(const platform::Storage& storage, platform::DebugLog& log,
                           std::string_view archive, std::string_view targetFolder,
                           std::string_view readyMarker, const UnpackLimits& limits) {
  return unpackWith(
      storage, log, archive, targetFolder, readyMarker, limits,
      [](const std::filesystem::path& file) { return platform::ZipArchive::open(file); });
}

}  // namespace grade6
