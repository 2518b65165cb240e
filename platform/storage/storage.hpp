#pragma once
// The app's private storage and its install directory. Paths given to these calls are relative
// ("orvin/grd06/olum/f3", "db/vemo.idf") and resolve against the root they name; a path that
// could leave its root (see escapesRoot) is refused by every call: an error, or false. Writes
// create missing parent folders and replace a file whole, never leaving it half written.
// Blocking; loop thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// Whether a whole-file write reaches the disk before it takes its name. A file that must survive
// a power cut whole is flushed; one that lives for moments (a downloaded archive, unpacked and
// deleted at once) is left to the kernel's writeback, so that it costs the disk nothing.
enum class Flush { BeforeRename, Never };

class Storage {
 public:
  Storage(std::filesystem::path privateRoot, std::filesystem::path installRoot);

  const std::filesystem::path& privateRoot() const { return privateRoot_; }
  const std::filesystem::path& installRoot() const { return installRoot_; }
  // Full paths, for handing to libraries that open files themselves. A refused path is a
  // programmer error: it asserts, and without assertions names nothing that can be opened or
  // created ("/dev/null/refused-path").
  std::filesystem::path privatePath(std::string_view relative) const;
  std::filesystem::path installPath(std::string_view relative) const;

  // Private storage.
  bool exists(std::string_view relative) const;  // a file or a folder
  bool isFolder(std::string_view relative) const;
  Result<Bytes> readFile(std::string_view relative) const;
  Status writeFile(std::string_view relative, const Bytes& bytes,
                   Flush flush = Flush::BeforeRename) const;
  // A file in a folder that nothing reads until it is whole (a staging folder): written in
  // place, without the temporary file and the sync of writeFile, piece by piece: `fill` is
  // handed the call that appends a piece. The file's writeback to the disk is started once it
  // is whole, so that a flush later waits less. May run on several threads at once for
  // different files, once their folder exists.
  using Append = std::function<Status(std::span<const std::uint8_t> piece)>;
  Status writeStagedFile(std::string_view relative,
                         const std::function<Status(const Append&)>& fill) const;
  Status makeFolder(std::string_view relative) const;
  Status removeFile(std::string_view relative) const;
  // Removes a file or a folder with everything in it; nothing there is no error.
  Status removeAll(std::string_view relative) const;
  // Moves everything in folder `from` into folder `into` (created if missing): a folder that
  // is not there yet moves whole, in one rename; files replace files of the same name, and a
  // file and a folder replace each other; what `into` holds besides is kept. `from` is gone
  // afterwards. When a step fails, the merge stops there and every name keeps either its old
  // or its new version, never neither. Each folder that received a rename is flushed after it,
  // so the moves survive a power cut.
  Status mergeFolder(std::string_view from, std::string_view into) const;
  // Settles what a merge of `from` into `into` that was killed part way left: where a file and
  // a folder trade places, the old one waits as ".NAME.replaced" beside NAME until the new one
  // has taken the name. For each folder of `from`'s tree (no link followed), the folder at the
  // same place under `into` is looked at: a version set aside goes back under its name when the
  // name is missing, and is removed when the new version holds it. `settled` is told each,
  // with the path relative to the private root: "put back" and the name, or "removed" and
  // the set-aside path. Stops at the first failure; call it before `from` is removed.
  using Settled = std::function<void(std::string_view what, const std::string& relative)>;
  Status settleMerge(std::string_view from, std::string_view into, const Settled& settled) const;
  // Flushes every file and folder of the tree to the disk, the folders after what they hold.
  // With several threads the files are flushed side by side, then the folders, deepest first;
  // the flushes are told (setFileEvents) on the calling thread once each step is done.
  Status syncTree(std::string_view relative, unsigned threads = 1) const;

  // For tests: told of every flush ("sync") and rename ("rename", with the new name) that the
  // calls above make, in their order.
  using FileEvents = std::function<void(std::string_view what, const std::filesystem::path&)>;
  void setFileEvents(FileEvents events) { fileEvents_ = std::move(events); }
  // Bytes still free for the app on the file system of the private root.
  Result<std::uint64_t> availableBytes() const;

  // Install directory.
  bool installExists(std::string_view relative) const;
  Result<Bytes> readInstallFile(std::string_view relative) const;
  // Copies a shipped file into private storage, creating missing folders.
  Status copyFromInstall(std::string_view installRelative, std::string_view privateRelative) const;

 private:
  std::optional<std::filesystem::path> resolvePrivate(std::string_view relative) const;
  std::optional<std::filesystem::path> resolveInstall(std::string_view relative) const;

  std::filesystem::path privateRoot_;
  std::filesystem::path installRoot_;
  FileEvents fileEvents_;
};

// Whether a relative path could leave the folder it is taken in: empty, absolute (also "\\x"
// and a drive letter "C:"), with a ".." segment between "/" or "\\", or with a NUL byte.
bool escapesRoot(std::string_view path);

// Whole-file helpers on absolute paths, shared by the storage and the tools. The write goes to
// a temporary file in the same folder that is renamed over `path` when whole; on failure it is
// removed and `path` is as it was.
Result<Bytes> readWholeFile(const std::filesystem::path& path);
Status writeWholeFile(const std::filesystem::path& path, const Bytes& bytes,
                      Flush flush = Flush::BeforeRename);
// Whether a file name has the shape of writeWholeFile's temporary file, ".TARGET.XXXXXX" (the
// target's name, at most its first 200 bytes, and six letters or digits): what a write that
// was killed before its rename leaves beside the target.
bool isInterruptedWrite(std::string_view name);

}  // namespace platform
