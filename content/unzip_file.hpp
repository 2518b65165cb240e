#pragma once
// The unpack routine: writes every entry of an archive in storage under a target folder of the
// storage root and deletes the archive after its last entry. It runs to its end before it
// returns.
//
// Nothing appears in the target folder before the whole archive is written: entries go to a
// staging folder beside it, which is merged into the target at the end (files of the same name
// replaced, everything else kept). An entry with an absolute path or a ".." segment, and a
// symbolic link, is counted and not written. An archive that cannot be opened, holds no entries
// or has an entry that cannot be inflated or written is deleted and nothing of it is kept.

#include <string>
#include <string_view>

#include "platform/log/debug_log.hpp"
#include "platform/result.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

// `archive` is a storage path ("orvin/grd06/olum/f3.zip"); `targetFolder` is relative to the
// storage root ("olum", "olum/sher", or empty for the root itself).
platform::Status unzipFile(const platform::Storage& storage, platform::DebugLog& log,
                           std::string_view archive, std::string_view targetFolder);

// A downloaded archive: written whole to `archive` (logged "The file is written."), then
// unpacked under `targetFolder` as above. Fails when either step does.
platform::Status storeAndUnpack(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, const platform::Bytes& bytes,
                                std::string_view targetFolder);

// Whether an entry's stored path name could leave the target folder.
bool escapesTarget(std::string_view entryName);

}  // namespace grade6
