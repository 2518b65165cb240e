#pragma once
// The Lottie animation of the sample modules: a calm backdrop, a ball that rises and falls and
// a square that turns, `frames` frames of 800 x 600. Without the backdrop it lies over what is
// shown already, as an encouragement does.

#include <nlohmann/json.hpp>

namespace grade6::tools {

// Key order kept, as the tools that write Lottie keep it: the vector library needs "ty" first.
enum class Backdrop { Shown, None };
nlohmann::ordered_json sampleAnimation(int frames, Backdrop backdrop = Backdrop::Shown);

}  // namespace grade6::tools
