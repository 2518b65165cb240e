#pragma once
// One hostile archive through the unpack routine, as a download hands it over, and the checks of
// what the routine promises afterwards. Shared by the fuzz target and the regression tests, so a
// saved input replays through exactly the fuzzed path.

#include <filesystem>
#include <span>
#include <string>

#include "content/unzip_file.hpp"

namespace g6fuzz {

// Where the input lies and where it unpacks to: a lesson archive of the "olum" subject whose
// ready marker is its folder "f3", as the archives of the real writers in tests/zip/fixtures hold.
inline constexpr std::string_view kArchive = "orvin/grd06/olum/f3.zip";
inline constexpr std::string_view kTarget = "olum";
inline constexpr std::string_view kMarker = "orvin/grd06/olum/f3";
inline constexpr std::string_view kStaging = "orvin/grd06/olum/.f3.zip.unpacking";

// Small, so a zip bomb ends after a few hundred kilobytes.
inline constexpr grade6::UnpackLimits kLimits{256u << 10};

// Clears `root`, makes a private storage folder and an install folder in it, writes `archive`
// there and unpacks it. Returns what broke a promise of the routine, or an empty text:
// - nothing was written outside the storage root (layout::kStorageRoot) of the private folder,
//   nor anywhere else under `root`, and no symbolic link was made;
// - the archive is gone either way;
// - on success the marker is there and the staging folder is not;
// - on failure one "unzip failed: " line was logged and nothing is left in the target folder.
std::string unpackAndCheck(const std::filesystem::path& root,
                           std::span<const std::uint8_t> archive);

}  // namespace g6fuzz
