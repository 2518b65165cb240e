#pragma once
// What a killed run leaves in private storage, removed once at start-up before anything could
// be in transit: the staging folders of cut-short unpacks, the temporary files of cut-short
// whole-file writes, and lesson archives. A lesson archive is no longer written, so at start
// every one is a leftover. The two shared pack archives stay: the main menu resumes their
// unpack. A lesson download cut short leaves its staging folder with a journal beside it
// (streamed_unpack_journal.hpp) for the next tap to go on from: the two stay for
// kKeepResumable (7 days) from the journal's last write, then go; a journal without its
// staging folder, or that is no journal, goes at once.
//
// A staging folder can hold the new version of a name that its merge was trading between a
// file and a folder when the kill came, with the old version set aside beside the name: before
// the staging folder goes, each such name is settled (Storage::settleMerge), the old version put
// back where the name is missing ("put back leftover PATH") and removed where the new one holds
// it ("removed leftover PATH"). A name that cannot be settled logs "cannot settle leftover
// STAGING: WHY" and keeps its staging folder for the next start.
//
// Only a few folders are listed: the storage root, the folder each catalogue item unpacks into,
// the database's folder and the banner folder, and, behind a staging folder, the folders of the
// lesson at the places its staged tree has folders. No symbolic link is followed or removed.
// Each removal logs "removed leftover PATH"; a removal that fails logs "cannot remove leftover
// PATH: WHY" and the sweep goes on.

#include "content/catalogue.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

void sweepLeftovers(const platform::Storage& storage, const Catalogue& catalogue,
                    platform::DebugLog& log);

}  // namespace grade6
