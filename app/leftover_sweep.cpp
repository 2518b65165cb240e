#include "app/leftover_sweep.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/start_banner.hpp"
#include "content/storage_layout.hpp"
#include "content/streamed_unpack_journal.hpp"
#include "content/unzip_file.hpp"
#include "store/database.hpp"

namespace grade6 {

namespace {

namespace fs = std::filesystem;

// What may be removed in one folder, by file name.
struct Leftovers {
  std::set<std::string> archives;  // lesson archives
  std::set<std::string> staging;   // staging folders of the archives that unpack here
  // Journals of cut lesson downloads, by name, and the staging folder each keeps.
  std::map<std::string, std::string> journals;
};

// A journal young enough to keep its staging folder for a download that goes on.
bool resumable(const platform::Storage& storage, const std::string& journal) {
  if (!readJournal(storage, journal)) return false;
  std::error_code ec;
  const auto written = fs::last_write_time(storage.privatePath(journal), ec);
  return !ec && fs::file_time_type::clock::now() - written < kKeepResumable;
}

// The folder of a storage path, ending in "/"; "" for a file at the top of private storage.
std::string folderOf(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

// Every step from the private root down to `folder` is a folder of its own, not a link to one.
bool isRealFolder(const platform::Storage& storage, const std::string& folder) {
  fs::path path = storage.privateRoot();
  for (const fs::path& step : fs::path(folder)) {
    if (step.empty()) continue;
    path /= step;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
  }
  return true;
}

// A staging folder's name, also with the ".N" of a second download of the item at once.
bool isStaging(const Leftovers& leftovers, const std::string& name) {
  if (leftovers.staging.contains(name)) return true;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return false;
  for (char c : name.substr(dot + 1))
    if (c < '0' || c > '9') return false;
  return leftovers.staging.contains(name.substr(0, dot));
}

void removeLeftover(const platform::Storage& storage, platform::DebugLog& log,
                    const std::string& relative, fs::file_type type) {
  platform::Status removed =
      type == fs::file_type::directory ? storage.removeAll(relative) : storage.removeFile(relative);
  if (removed)
    log.write("removed leftover " + relative);
  else
    log.write("cannot remove leftover " + relative + ": " + removed.error());
}

// False when a name could not be settled: the staging folder then stays for the next start.
bool settleMerge(const platform::Storage& storage, platform::DebugLog& log,
                 const std::string& staging, const std::string& folder) {
  platform::Status settled =
      storage.settleMerge(staging, folder, [&](std::string_view what, const std::string& relative) {
        log.write(std::string(what) + " leftover " + relative);
      });
  if (!settled) log.write("cannot settle leftover " + staging + ": " + settled.error());
  return settled.ok();
}

void sweepFolder(const platform::Storage& storage, platform::DebugLog& log,
                 const std::string& folder, const Leftovers& leftovers) {
  if (!isRealFolder(storage, folder)) return;
  // The names first: removing while the listing is read may skip entries.
  std::vector<std::pair<std::string, fs::file_type>> found;
  std::error_code ec;
  fs::directory_iterator it(storage.privatePath(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code statError;
    auto type = it->symlink_status(statError).type();
    if (!statError) found.emplace_back(it->path().filename().string(), type);
  }
  // A staging folder whose journal can still be resumed stays with it; any other journal goes.
  std::set<std::string> kept;
  for (const auto& [name, type] : found) {
    auto journal = leftovers.journals.find(name);
    if (type != fs::file_type::regular || journal == leftovers.journals.end()) continue;
    const bool staged = std::any_of(found.begin(), found.end(), [&](const auto& other) {
      return other.first == journal->second && other.second == fs::file_type::directory;
    });
    if (staged && resumable(storage, folder + name)) {
      kept.insert(name);
      kept.insert(journal->second);
    }
  }
  for (const auto& [name, type] : found) {
    if (kept.contains(name)) continue;
    const bool leftover = type == fs::file_type::regular
                              ? leftovers.archives.contains(name) ||
                                    leftovers.journals.contains(name) ||
                                    platform::isInterruptedWrite(name)
                              : type == fs::file_type::directory && isStaging(leftovers, name);
    if (!leftover) continue;
    // A staging folder is what the merge of a killed unpack still had to move: a name it was
    // trading between a file and a folder gets a version back before the staging goes.
    if (type == fs::file_type::directory && !settleMerge(storage, log, folder + name, folder))
      continue;
    removeLeftover(storage, log, folder + name, type);
  }
}

}  // namespace

void sweepLeftovers(const platform::Storage& storage, const Catalogue& catalogue,
                    platform::DebugLog& log) {
  std::map<std::string, Leftovers> folders;
  // The pack archives are no lesson archives: only their staging folders go.
  Leftovers& root = folders[std::string(layout::kStorageRoot)];
  for (std::string_view pack : {layout::tashvighZip, layout::tizerZip})
    root.staging.insert(stagingName(fs::path(pack).filename().string()));
  for (const LessonRecord* lesson : catalogue.items()) {
    Leftovers& here = folders[lesson->unpackFolder];
    here.archives.insert(lesson->zipFileName);
    here.staging.insert(stagingName(lesson->zipFileName));
    here.journals[journalName(lesson->zipFileName)] = stagingName(lesson->zipFileName);
  }
  folders[folderOf(Database::kWorkingFile)];
  folders[std::string(StartBanner::kFolder)];
  for (const auto& [folder, leftovers] : folders) sweepFolder(storage, log, folder, leftovers);
}

}  // namespace grade6
