/*
 * Writes an archive into a fresh storage, runs unzipFile on it and judges the result by three
 * things: the returned status, the files left under the root and the lines recorded in the log.
 * Stray writes and leftovers are checked first, since they are forbidden whatever the status says.
 */
#include "fuzz/unpack_run.hpp"

#include <algorithm>
#include <system_error>

#include "content/storage_layout.hpp"
#include "fuzz/run_folder.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"

namespace g6fuzz {

namespace fs = std::filesystem;

namespace {}  // namespace

std::string unpackAndCheck(const fs::path& root, std::span<const std::uint8_t> archive) {
  const fs::path privateRoot = root / "private";
  const fs::path installRoot = root / "install";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
    fs::remove_all(entry.path(), error);
  fs::create_directories(privateRoot);
  fs::create_directories(installRoot);

  platform::Storage storage(privateRoot, installRoot);
  platform::DebugLog log;
  // The sink drops the lines, so a long run prints nothing; the recording keeps them for the count
  // below.
  log.setSink([](std::string_view) {});
  log.startRecording();
  // Unflushed: the fuzzer writes thousands of archives a second.
  if (!storage.writeFile(kArchive, platform::Bytes(archive.begin(), archive.end()),
                         platform::Flush::Never))
    return "the input could not be written";

  platform::Status unpacked = grade6::unzipFile(storage, log, kArchive, kTarget, kMarker, kLimits);

  if (std::string stray = strayWrite(root); !stray.empty()) return stray;
  if (storage.exists(kArchive)) return "the archive is left";
  if (storage.exists(kStaging)) return "the staging folder is left";

  std::size_t failures = std::count_if(log.lines().begin(), log.lines().end(), [](auto& line) {
    return line.rfind("unzip failed: ", 0) == 0;
  });
  if (unpacked) {
    if (!storage.exists(kMarker)) return "unpacked without the marker";
    if (failures != 0) return "unpacked, yet a failure was logged";
  } else {
    // Exactly one: none would mean a silent failure, two that the same failure was reported twice.
    if (failures != 1)
      return "failed with " + std::to_string(failures) + " failure lines: " + unpacked.error();
    // A missing target folder passes as an empty one does.
    if (fs::path p = stranger(privateRoot / grade6::layout::kStorageRoot / kTarget, {}); !p.empty())
      return "failed, yet this is left: " + p.string();
    // The target folder itself may stay after a failure, but nothing may lie beside it.
    if (fs::path p = stranger(privateRoot / grade6::layout::kStorageRoot, {kTarget}); !p.empty())
      return "failed, yet this is left: " + p.string();
  }
  return {};
}

}  // namespace g6fuzz
