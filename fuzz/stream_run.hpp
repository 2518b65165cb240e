#pragma once
// One hostile archive through the unpack that streams, as a lesson download feeds it: in pieces
// of random sizes (drawn from the input's own hash, so a saved input replays the same way) into
// a staging folder of a fresh private storage, then the checks of what the unpack promises.
// Then again, cut at a random byte and taken up by a second unpack of the same source from what
// the first kept, as a download that goes on: it must end as the whole run did. Shared by the
// fuzz target and the regression tests under tests/zip.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "content/unzip_file.hpp"

namespace g6fuzz::stream {

// A lesson archive of the "olum" subject whose ready marker is its folder "f3", as the archives
// of the real writers in tests/zip/fixtures hold.
inline constexpr std::string_view kArchive = "orvin/grd06/olum/f3.zip";
inline constexpr std::string_view kTarget = "olum";
inline constexpr std::string_view kMarker = "orvin/grd06/olum/f3";
inline constexpr std::string_view kStaging = "orvin/grd06/olum/.f3.zip.unpacking";

// Small, so a zip bomb ends after a few hundred kilobytes.
inline constexpr grade6::UnpackLimits kLimits{256u << 10};

// Clears `root`, makes a private storage folder and an install folder in it and streams
// `archive` into the unpack. Returns what broke a promise, or an empty text:
// - nothing was written outside the storage root of the private folder, nor anywhere else
//   under `root`, and no symbolic link was made; no archive file was written;
// - after a refused piece every later piece is refused at once;
// - on success the marker is there, the staging folder is not, and every line is an entry's;
// - on failure the last line, and only it, is "unzip failed: ...", and nothing is left in the
//   target folder or the storage root;
// - cut and taken up, the same outcome, lines and files as in one go.
std::string streamAndCheck(const std::filesystem::path& root,
                           std::span<const std::uint8_t> archive);

}  // namespace g6fuzz::stream
