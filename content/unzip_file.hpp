#pragma once
// The unpack routine: writes every entry of an archive in storage under a target folder of the
// storage root and deletes the archive after its last entry. It runs to its end before it
// returns. Entries are inflated and written on several threads side by side; what is logged,
// and which failure is reported when several entries fail, is as if one entry after the other
// were unpacked in archive order.
//
// Nothing appears in the target folder before the whole archive is written: entries go to a
// staging folder beside it, which is merged into the target at the end (files of the same name
// replaced, everything else kept). An entry with an absolute path or a ".." segment, and a
// symbolic link, is counted and not written. An archive that cannot be opened, holds no entries,
// has an entry that cannot be inflated or written, an entry larger than the limit, entries that
// together need more than the storage has free, or that does not hold the ready marker, is
// deleted and nothing of it is kept; each such failure writes one log line
// "unzip failed: ARCHIVE: WHY".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log/debug_log.hpp"
#include "platform/result.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

struct UnpackLimits {
  static constexpr std::uint64_t kDefaultMaxEntryBytes = std::uint64_t{256} << 20;
  std::uint64_t maxEntryBytes = kDefaultMaxEntryBytes;  // also never more than the storage left
  // Threads that inflate and write entries (streamed: beside the thread that reads the body);
  // 0: two per core the process may run on, at most kMaxWorkers, and one on a single core.
  // With one, the calling thread does it all.
  unsigned workers = 0;
  static constexpr unsigned kMaxWorkers = 8;
  // Streamed: an entry whose sizes follow its data goes to the writers whole once its data
  // descriptor is found ahead of the reading; false: the reading thread inflates it.
  bool findEnds = true;
};

// `archive` is a storage path ("orvin/grd06/olum/f3.zip"); `targetFolder` is relative to the
// storage root ("olum", "olum/sher", or empty for the root itself). `readyMarker` is the storage
// path under the target that makes the item ready ("orvin/grd06/olum/f3",
// "orvin/grd06/tashvigh"): an archive that does not hold it merges nothing.
platform::Status unzipFile(const platform::Storage& storage, platform::DebugLog& log,
                           std::string_view archive, std::string_view targetFolder,
                           std::string_view readyMarker, const UnpackLimits& limits = {});

// A downloaded archive: written whole to `archive` (logged "The file is written."), then
// unpacked under `targetFolder` as above, from `bytes` themselves rather than the file read
// back. Fails when either step does, and every failure has written one log line
// "unzip failed: ...".
platform::Status storeAndUnpack(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, const platform::Bytes& bytes,
                                std::string_view targetFolder, std::string_view readyMarker,
                                const UnpackLimits& limits = {});

// Whether an entry's stored path name could leave the target folder (platform::escapesRoot).
bool escapesTarget(std::string_view entryName);

// The staging folder of an archive, beside it in its target folder: ".f3.zip.unpacking" for the
// archive name "f3.zip". One left by an unpack that was cut short starts over.
std::string stagingName(std::string_view archiveName);

}  // namespace grade6
