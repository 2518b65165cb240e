#pragma once
// The sample start banner: a night sky with a row of planets, drawn here and saved as a JPEG.

#include <filesystem>

#include "platform/result.hpp"

namespace grade6::tools {

// The stage's size, so that the banner fills the start-up screens.
inline constexpr int kBannerWidth = 1000;
inline constexpr int kBannerHeight = 720;

// Writes the picture to `file`, creating missing folders.
platform::Status writeBannerPicture(const std::filesystem::path& file);

}  // namespace grade6::tools
