#pragma once
// The `.movie` module document: a JSON object
//   { "movie": 1, "width": W, "height": H, "frames": N, "animation": {Lottie}, "script": "Lua" }
// `frames` may be left out when an animation is given (the animation's own count wins anyway);
// `animation` and `script` are optional. Anything else is not a module and is refused whole. The
// animation's image assets must be pictures it embeds ("data:" addresses marked "e": 1), PNG or
// JPEG, within the size limits below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

struct MovieDocument {
  static constexpr int kVersion = 1;
  // Sides beyond this would make the animation's pixel buffer unreasonably large.
  static constexpr double kMaxSide = 4096;
  static constexpr int kMaxFrames = 1'000'000;
  // Deeper JSON is refused before it reaches code that recurses over it.
  static constexpr int kMaxDepth = 128;
  // Shapes the vector library would build for one frame, counted with every repeater's copies and
  // every instance of a precomposition: it builds them all at load, so a few kilobytes of
  // repeaters or of precompositions that refer to each other many times would otherwise take
  // gigabytes or minutes. Also refused: precompositions nested deeper than kMaxDepth (which
  // includes one that refers to itself).
  static constexpr double kMaxShapes = 20'000;
  // Pictures embedded in the animation ("data:" image assets): the vector library decodes every
  // one in full at load, four bytes a pixel, so a few kilobytes of PNG could otherwise take
  // gigabytes. Each one's size is read from its header first; a side past kMaxImageSide, a
  // picture past kMaxImagePixels (32 MiB decoded) or all of them together past
  // kMaxImagePixelsTotal (64 MiB) refuse the module.
  static constexpr std::uint64_t kMaxImageSide = 4096;
  static constexpr std::uint64_t kMaxImagePixels = 4096 * 2048;
  static constexpr std::uint64_t kMaxImagePixelsTotal = 4096 * 4096;

  double width = 0;
  double height = 0;
  int frames = 0;                        // 0 when not given
  std::optional<std::string> animation;  // the Lottie animation as JSON text
  std::string script;                    // empty when not given
};

// The document in `bytes`, or what makes it not one.
Result<MovieDocument> parseMovieDocument(std::string_view bytes);

}  // namespace platform
