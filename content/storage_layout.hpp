#pragma once
// Where content lives. Storage paths are relative to the app's private storage; every lesson,
// both shared packs and every archive in transit lie under the storage root. Server paths are
// relative to the content server's base address.

#include <string>
#include <string_view>

#include "build_settings.hpp"

namespace grade6::layout {

inline constexpr std::string_view kStorageRoot = "orvin/grd06/";

// The shared packs and their archives in transit.
inline constexpr std::string_view baseDir = "orvin/grd06/";
inline constexpr std::string_view tizer = "orvin/grd06/tizer";
inline constexpr std::string_view tashvigh = "orvin/grd06/tashvigh";
inline constexpr std::string_view tashvighZip = "orvin/grd06/tashvigh.zip";
inline constexpr std::string_view tizerZip = "orvin/grd06/tizer.zip";

// Every module file carries it; module names and paths are written without it.
inline constexpr std::string_view kModuleExtension = ".movie";

// Lesson archives and packs on the content server lie under this path.
inline constexpr std::string_view kServerPath = "/quillora/grd06/";

// "https://" and the content host of the build, without a trailing slash.
inline std::string contentBaseAddress() {
  return std::string("https://") + settings::kContentHost;
}

}  // namespace grade6::layout
