#pragma once
// `grade6-module shot`: a module drawn as the player shows it, for an author to look at what
// their texts become (an expression read left to right, a fraction stacked) without the app.
// The module is loaded as the checker loads it, at the player's placement on a stage of the
// app's size, played for `frames` frames and written as a PNG of the whole stage.

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace grade6::tools {

platform::Status shootModule(std::string_view bytes, int frames, const std::filesystem::path& png);

}  // namespace grade6::tools
