#include "content/unzip_file.hpp"

#include <cstdio>
#include <filesystem>
#include <new>

#include "content/storage_layout.hpp"
#include "platform/zip/zip_archive.hpp"

namespace grade6 {

namespace {

std::string formatRate(double rate) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", rate);
  return buffer;
}

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(name);
}

bool skipped(const platform::ZipEntry& entry) {
  return escapesTarget(entry.name) || entry.kind == platform::ZipEntry::Kind::SymbolicLink;
}

// One unpack: the archive's entries into the staging folder, then merged into the target.
struct Unpack {
  const platform::Storage& storage;
  platform::DebugLog& log;
  std::string_view archive;
  std::string target;   // "orvin/grd06/olum/"
  std::string staging;  // "orvin/grd06/olum/.f3.zip.unpacking"
  std::string marker;   // relative to the target: "f3"
  const UnpackLimits& limits;

  // Every failure ends here: one log line, and nothing of the archive is kept.
  platform::Status fail(const std::string& why) const {
    log.write("unzip failed: " + std::string(archive) + ": " + why);
    (void)storage.removeAll(staging);
    (void)storage.removeFile(archive);
    return platform::Error{why};
  }

  platform::Status run() const;
};

platform::Status Unpack::run() const {
  // privatePath() asserts on a path that leaves the storage; this one comes from the caller.
  if (platform::escapesRoot(archive)) return fail("refused archive path");
  auto opened = platform::ZipArchive::open(storage.privatePath(archive));
  if (!opened) return fail(opened.error());
  const platform::ZipArchive& zip = *opened;
  const auto& entries = zip.entries();
  if (entries.empty()) return fail("the archive holds no entries");

  auto available = storage.availableBytes();
  if (!available) return fail(available.error());
  std::uint64_t needed = 0;
  for (const platform::ZipEntry& entry : entries)
    if (!skipped(entry) && !entry.isFolder())
      needed = entry.size > ~std::uint64_t{0} - needed ? ~std::uint64_t{0} : needed + entry.size;
  if (needed > *available)
    return fail("the entries need " + std::to_string(needed) + " bytes, only " +
                std::to_string(*available) + " are free");

  // A staging folder left by an unpack that was cut short starts over.
  if (auto cleared = storage.removeAll(staging); !cleared) return fail(cleared.error());
  if (auto made = storage.makeFolder(staging); !made) return fail(made.error());

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const platform::ZipEntry& entry = entries[i];
    if (skipped(entry)) {
      log.write("SKIP --->" + entry.name);
      continue;
    }
    if (entry.isFolder()) {
      log.write("DIR  --->" + entry.name);
      if (auto made = storage.makeFolder(join(staging, entry.name)); !made)
        return fail(made.error());
      continue;
    }
    log.write("FILE --->" + entry.name + "(" + formatRate(entry.compressionRate) + ")");
    auto bytes = zip.inflate(i, limits.maxEntryBytes);
    if (!bytes) return fail(entry.name + ": " + bytes.error());
    if (auto written = storage.writeStagedFile(join(staging, entry.name), *bytes); !written)
      return fail(written.error());
  }
  if (!storage.exists(join(staging, marker))) return fail("the archive holds no " + marker);
  // On the disk before the rename that makes the marker appear: a ready lesson is whole even
  // after a power cut.
  if (auto synced = storage.syncTree(staging); !synced) return fail(synced.error());
  if (auto merged = storage.mergeFolder(staging, target); !merged) return fail(merged.error());
  if (auto removed = storage.removeFile(archive); !removed) log.write("unzip: " + removed.error());
  return {};
}

}  // namespace

platform::Status storeAndUnpack(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, const platform::Bytes& bytes,
                                std::string_view targetFolder, std::string_view readyMarker,
                                const UnpackLimits& limits) {
  if (auto written = storage.writeFile(archive, bytes); !written) {
    log.write("unzip failed: " + std::string(archive) + ": " + written.error());
    return written;
  }
  log.write("The file is written.");
  return unzipFile(storage, log, archive, targetFolder, readyMarker, limits);
}

bool escapesTarget(std::string_view name) {
  return platform::escapesRoot(name);
}

platform::Status unzipFile(const platform::Storage& storage, platform::DebugLog& log,
                           std::string_view archive, std::string_view targetFolder,
                           std::string_view readyMarker, const UnpackLimits& limits) {
  const std::string target = join(layout::kStorageRoot, targetFolder);
  Unpack unpack{storage,
                log,
                archive,
                target,
                join(target, std::string(".")
                                 .append(std::filesystem::path(archive).filename().string())
                                 .append(".unpacking")),
                "",
                limits};
  std::string_view marker = readyMarker;
  while (!marker.empty() && marker.back() == '/') marker.remove_suffix(1);
  if (marker.size() <= target.size() || marker.substr(0, target.size()) != target)
    return unpack.fail("the ready marker " + std::string(readyMarker) + " is not under " + target);
  unpack.marker = std::string(marker.substr(target.size()));
  try {
    return unpack.run();
  } catch (const std::bad_alloc&) {
    return unpack.fail("out of memory");
  }
}

}  // namespace grade6
