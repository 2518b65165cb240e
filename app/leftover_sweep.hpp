#pragma once
// What a killed run leaves in private storage, removed once at start-up before anything could
// be in transit: the staging folders of cut-short unpacks, the temporary files of cut-short
// whole-file writes, and lesson archives. A lesson archive only lives while its download
// completes and unpacks, and nothing resumes a lesson unpack (the next tap downloads it anew),
// so at start every one is a leftover. The two shared pack archives stay: the main menu
// resumes their unpack.
//
// Only a few folders are listed, never a lesson's tree: the storage root, the folder each
// catalogue item unpacks into, the database's folder and the banner folder. No symbolic link
// is followed or removed. Each removal logs "removed leftover PATH"; a removal that fails logs
// "cannot remove leftover PATH: WHY" and the sweep goes on.

#include "content/catalogue.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

void sweepLeftovers(const platform::Storage& storage, const Catalogue& catalogue,
                    platform::DebugLog& log);

}  // namespace grade6
