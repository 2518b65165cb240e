#include "platform/storage/storage.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>
#include <thread>

#include "platform/storage/file_io.hpp"
#include "platform/storage/no_space.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace {

Error refused(std::string_view relative) {
  return Error{"refused path \"" + std::string(relative) + "\": absolute or with \"..\""};
}

// Every open, create or stat of a path under a file fails (ENOTDIR).
const fs::path kNowhere = "/dev/null/refused-path";

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Closes a file that was written: a close that fails may have lost what was written.
Status closeWritten(FdCloser& file, const fs::path& path) {
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) return ioError(path, "cannot write");
  return {};
}

// The folder and any missing parents; an existing folder is no error.
Status makeFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"cannot create folder " + folder.string() + ": " + systemReason(ec)};
  return {};
}

// The temporary file of a whole-file write: "." + the target's name, cut to a length that
// leaves room in a file name, + mkstemp's template.
constexpr std::size_t kTargetNameBytes = 200;
constexpr std::string_view kUniqueTemplate = ".XXXXXX";

std::string temporaryName(const fs::path& target) {
  std::string name = ".";
  name += target.filename().string().substr(0, kTargetNameBytes);
  name += kUniqueTemplate;
  return name;
}

using FileEvents = Storage::FileEvents;

void tell(const FileEvents& events, std::string_view what, const fs::path& path) {
  if (events) events(what, path);
}

// Where mergeFolder keeps the old version while a file and a folder trade places:
// ".NAME.replaced" beside NAME.
constexpr std::string_view kSetAsideSuffix = ".replaced";

// NAME for a set-aside name; nothing for any other name.
std::optional<std::string_view> setAsideOf(std::string_view name) {
  if (name.size() < 1 + 1 + kSetAsideSuffix.size() || name.front() != '.' ||
      !name.ends_with(kSetAsideSuffix))
    return std::nullopt;
  return name.substr(1, name.size() - 1 - kSetAsideSuffix.size());
}

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool isInterruptedWrite(std::string_view name) {
  const std::size_t unique = kUniqueTemplate.size() - 1;
  if (name.size() < 1 + 1 + kUniqueTemplate.size()) return false;
  if (name.size() > 1 + kTargetNameBytes + kUniqueTemplate.size()) return false;
  if (name.front() != '.' || name[name.size() - unique - 1] != '.') return false;
  for (char c : name.substr(name.size() - unique))
    if (!isLetterOrDigit(c)) return false;
  return true;
}

bool escapesRoot(std::string_view path) {
  if (path.empty()) return true;
  if (path.find('\0') != std::string_view::npos) return true;
  if (path.front() == '/' || path.front() == '\\') return true;
  if (path.size() >= 2 && path[1] == ':') return true;  // a drive letter
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

Result<Bytes> readWholeFile(const fs::path& path) {
  // A folder opens as a stream on Linux, and its size is no size at all.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return ioError(path, "is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) return ioError(path, "cannot open");
  Bytes bytes;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return ioError(path, "cannot read");
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    return ioError(path, "cannot read");
  return bytes;
}

namespace {

Status writeWhole(const fs::path& path, const Bytes& bytes, Flush flush, const FileEvents& events) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (auto made = makeFolders(folder); !made) return made;

  // The bytes go to a hidden file beside the target, renamed over it once whole: a write cut
  // short leaves the old file (or none), never a truncated one under the real name.
  std::string temporary = (folder / temporaryName(path)).string();
  FdCloser file{::mkstemp(temporary.data())};
  if (file.fd < 0) return ioError(temporary, "cannot create");
  auto discard = [&](Error error) -> Status {
    ::unlink(temporary.c_str());
    return error;
  };
  if (auto written = writeAll(file.fd, bytes, path); !written)
    return discard(Error{written.error()});
  if (flush == Flush::BeforeRename) {
    if (::fsync(file.fd) != 0) return discard(ioError(path, "cannot write"));
    tell(events, "sync", temporary);
  }
  if (auto closed = closeWritten(file, path); !closed) return discard(Error{closed.error()});
  if (::rename(temporary.c_str(), path.c_str()) != 0)
    return discard(ioError(path, "cannot replace"));
  tell(events, "rename", path);
  return {};
}

}  // namespace

Status writeWholeFile(const fs::path& path, const Bytes& bytes, Flush flush) {
  return writeWhole(path, bytes, flush, {});
}

Storage::Storage(fs::path privateRoot, fs::path installRoot)
    : privateRoot_(std::move(privateRoot)), installRoot_(std::move(installRoot)) {}

std::optional<fs::path> Storage::resolvePrivate(std::string_view relative) const {
  if (escapesRoot(relative)) return std::nullopt;
  return privateRoot_ / relative;
}

std::optional<fs::path> Storage::resolveInstall(std::string_view relative) const {
  if (escapesRoot(relative)) return std::nullopt;
  return installRoot_ / relative;
}

fs::path Storage::privatePath(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  assert(path && "a storage path is relative and stays under the root");
  return path ? *path : kNowhere;
}

fs::path Storage::installPath(std::string_view relative) const {
  auto path = resolveInstall(relative);
  assert(path && "an install path is relative and stays under the root");
  return path ? *path : kNowhere;
}

bool Storage::exists(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

bool Storage::isFolder(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  std::error_code ec;
  return path && fs::is_directory(*path, ec);
}

Result<Bytes> Storage::readFile(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  return readWholeFile(*path);
}

Status Storage::writeFile(std::string_view relative, const Bytes& bytes, Flush flush) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  return writeWhole(*path, bytes, flush, fileEvents_);
}

Status Storage::writeStagedFile(std::string_view relative,
                                const std::function<Status(const Append&)>& fill) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  if (path->has_parent_path())
    if (auto made = makeFolders(path->parent_path()); !made) return made;
  FdCloser file{::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
  if (file.fd < 0) return ioError(*path, "cannot create");
  const fs::path& where = *path;
  if (auto filled = fill(
          [&](std::span<const std::uint8_t> piece) { return writeAll(file.fd, piece, where); });
      !filled)
    return filled;
  // Only a hint: the flush that counts comes later (syncTree).
  (void)::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return closeWritten(file, *path);
}

Status Storage::makeFolder(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  return makeFolders(*path);
}

Status Storage::removeFile(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  std::error_code ec;
  if (!fs::remove(*path, ec) || ec)
    return Error{"cannot delete " + path->string() +
                 (ec ? ": " + systemReason(ec) : ": no such file")};
  return {};
}

Status Storage::removeAll(std::string_view relative) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  std::error_code ec;
  fs::remove_all(*path, ec);
  if (ec) return Error{"cannot delete " + path->string() + ": " + systemReason(ec)};
  return {};
}

Result<std::uint64_t> Storage::availableBytes() const {
  // The root may not exist yet: ask about the nearest folder above it that does.
  fs::path probe = privateRoot_;
  std::error_code ec;
  while (!fs::exists(probe, ec) && probe.has_relative_path()) probe = probe.parent_path();
  struct statvfs stats;
  if (::statvfs(probe.c_str(), &stats) != 0) return ioError(probe, "cannot query free space of");
  return std::uint64_t{stats.f_bavail} * std::uint64_t{stats.f_frsize};
}

namespace {

bool isFolderNoFollow(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

bool existsNoFollow(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Flushes one file or folder to the disk.
Status syncPath(const fs::path& path, const FileEvents& events) {
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return ioError(path, "cannot open");
  if (::fsync(file.fd) != 0) return ioError(path, "cannot flush");
  tell(events, "sync", path);
  return {};
}

// Every file and folder of the tree, each folder after everything it holds.
Status listTree(const fs::path& root, std::vector<fs::path>& files,
                std::vector<std::pair<std::size_t, fs::path>>& folders, std::size_t depth) {
  if (!isFolderNoFollow(root)) {
    files.push_back(root);
    return {};
  }
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    if (auto listed = listTree(it->path(), files, folders, depth + 1); !listed) return listed;
  if (ec) return Error{"cannot list " + root.string() + ": " + systemReason(ec)};
  folders.emplace_back(depth, root);
  return {};
}

// Flushes each path on up to `threads` threads; the first failure in the list's order is the
// one returned, and the flushes before it are told.
Status syncAll(const std::vector<fs::path>& paths, unsigned threads, const FileEvents& events) {
  std::vector<std::optional<Error>> failures(paths.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < paths.size(); i = next++)
      if (auto synced = syncPath(paths[i], {}); !synced) failures[i] = Error{synced.error()};
  };
  const unsigned helpers =
      static_cast<unsigned>(std::min<std::size_t>(threads, paths.size() / 8 + 1)) - 1;
  std::vector<std::jthread> pool;
  try {
    for (unsigned i = 0; i < helpers; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the calling thread does the rest.
  }
  work();
  pool.clear();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (failures[i]) return *failures[i];
    tell(events, "sync", paths[i]);
  }
  return {};
}

Status syncTreeAt(const fs::path& root, unsigned threads, const FileEvents& events) {
  std::vector<fs::path> files;
  std::vector<std::pair<std::size_t, fs::path>> folders;
  if (auto listed = listTree(root, files, folders, 0); !listed) return listed;
  if (auto synced = syncAll(files, threads, events); !synced) return synced;
  // Deepest first, so that each folder is flushed after the folders it holds.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> ordered;
  for (auto& [depth, folder] : folders) ordered.push_back(std::move(folder));
  return syncAll(ordered, 1, events);
}

void renamed(const FileEvents& events, const fs::path& target) {
  tell(events, "rename", target);
}

Error moveError(const fs::path& from, const std::error_code& ec) {
  return Error{"cannot move " + from.string() + ": " + systemReason(ec)};
}

// One entry of the staged tree into place. Renaming over a file replaces it in one step; where
// a file and a folder trade places the old one moves aside first and comes back if the new one
// cannot move in, so that each name keeps its old or its new version.
Status moveInto(const fs::path& from, const fs::path& target, const FileEvents& events) {
  std::error_code ec;
  if (!existsNoFollow(target) || (!isFolderNoFollow(from) && !isFolderNoFollow(target))) {
    fs::rename(from, target, ec);
    if (ec) return moveError(from, ec);
    renamed(events, target);
    return {};
  }
  // A kill between the two renames leaves the name missing: settleMerge puts the old one back.
  std::string asideName = ".";
  asideName += target.filename().string();
  asideName += kSetAsideSuffix;
  fs::path aside = target.parent_path() / asideName;
  fs::remove_all(aside, ec);
  if (ec) return Error{"cannot delete " + aside.string() + ": " + systemReason(ec)};
  fs::rename(target, aside, ec);
  if (ec) return moveError(target, ec);
  renamed(events, aside);
  fs::rename(from, target, ec);
  if (ec) {
    std::error_code back;
    fs::rename(aside, target, back);
    if (!back) renamed(events, target);
    return moveError(from, ec);
  }
  renamed(events, target);
  fs::remove_all(aside, ec);
  return {};
}

Status mergeInto(const fs::path& from, const fs::path& into, const FileEvents& events) {
  std::error_code ec;
  if (existsNoFollow(into) && !isFolderNoFollow(into))
    return Error{"cannot merge into " + into.string() + ": not a folder"};
  if (auto made = makeFolders(into); !made) return made;
  // The names first: the entries move away while the listing is read otherwise.
  std::vector<fs::path> names;
  fs::directory_iterator it(from, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename());
  if (ec) return Error{"cannot list " + from.string() + ": " + systemReason(ec)};
  for (const fs::path& name : names) {
    fs::path source = from / name;
    fs::path target = into / name;
    Status moved = isFolderNoFollow(source) && isFolderNoFollow(target)
                       ? mergeInto(source, target, events)
                       : moveInto(source, target, events);
    if (!moved) return moved;
  }
  if (!names.empty())
    if (auto synced = syncPath(into, events); !synced) return synced;
  fs::remove_all(from, ec);
  return {};
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names in a folder, read whole before anything in it is moved.
Result<std::vector<std::string>> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) return Error{"cannot list " + folder.string() + ": " + systemReason(ec)};
  return names;
}

Status settleInto(const fs::path& from, const fs::path& into, const std::string& intoRelative,
                  const Storage::Settled& settled) {
  if (!isFolderNoFollow(from) || !isFolderNoFollow(into)) return {};
  auto inInto = namesIn(into);
  if (!inInto) return Error{inInto.error()};
  for (const std::string& name : *inInto) {
    auto replaced = setAsideOf(name);
    if (!replaced) continue;
    const fs::path aside = into / name;
    const fs::path target = into / *replaced;
    std::error_code ec;
    if (existsNoFollow(target)) {
      fs::remove_all(aside, ec);
      if (ec) return Error{"cannot delete " + aside.string() + ": " + systemReason(ec)};
      if (settled) settled("removed", joined(intoRelative, name));
      continue;
    }
    fs::rename(aside, target, ec);
    if (ec) return moveError(aside, ec);
    if (auto synced = syncPath(into, {}); !synced) return synced;
    if (settled) settled("put back", joined(intoRelative, std::string(*replaced)));
  }
  auto inFrom = namesIn(from);
  if (!inFrom) return Error{inFrom.error()};
  for (const std::string& name : *inFrom)
    if (auto done = settleInto(from / name, into / name, joined(intoRelative, name), settled);
        !done)
      return done;
  return {};
}

}  // namespace

Status Storage::settleMerge(std::string_view from, std::string_view into,
                            const Settled& settled) const {
  auto source = resolvePrivate(from);
  if (!source) return refused(from);
  auto target = resolvePrivate(into);
  if (!target) return refused(into);
  try {
    return settleInto(*source, *target, std::string(into), settled);
  } catch (const std::bad_alloc&) {
    return Error{"cannot settle " + target->string() + ": out of memory"};
  }
}

Status Storage::mergeFolder(std::string_view from, std::string_view into) const {
  auto source = resolvePrivate(from);
  if (!source) return refused(from);
  auto target = resolvePrivate(into);
  if (!target) return refused(into);
  try {
    return mergeInto(*source, *target, fileEvents_);
  } catch (const std::bad_alloc&) {
    return Error{"cannot merge " + source->string() + ": out of memory"};
  }
}

Status Storage::syncTree(std::string_view relative, unsigned threads) const {
  auto path = resolvePrivate(relative);
  if (!path) return refused(relative);
  try {
    return syncTreeAt(*path, std::max(threads, 1u), fileEvents_);
  } catch (const std::bad_alloc&) {
    return Error{"cannot flush " + path->string() + ": out of memory"};
  }
}

bool Storage::installExists(std::string_view relative) const {
  auto path = resolveInstall(relative);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

Result<Bytes> Storage::readInstallFile(std::string_view relative) const {
  auto path = resolveInstall(relative);
  if (!path) return refused(relative);
  return readWholeFile(*path);
}

Status Storage::copyFromInstall(std::string_view installRelative,
                                std::string_view privateRelative) const {
  auto bytes = readInstallFile(installRelative);
  if (!bytes) return Error{bytes.error()};
  return writeFile(privateRelative, *bytes);
}

}  // namespace platform
