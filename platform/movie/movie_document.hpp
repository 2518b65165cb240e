#pragma once
// The `.movie` module document: a JSON object
//   { "movie": 1, "width": W, "height": H, "frames": N, "animation": {Lottie},
//     "assets": { NAME: "data:MIME;base64,...", ... }, "script": "Lua" }
// `frames` may be left out when an animation is given (the animation's own count wins anyway);
// `animation`, `assets` and `script` are optional. Anything else is not a module and is refused
// whole. The animation's image assets must be pictures it embeds ("data:" addresses marked
// "e": 1), PNG or JPEG, within the size limits below. The module's own assets are sounds
// (audio/ogg, audio/wav) and pictures (image/png, image/jpeg) whose bytes are of the kind named;
// a picture's size is read from its header and held to the limits below before anything is
// decoded. (Sounds are decoded, and held to their own limit, by the layer.)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture/picture_header.hpp"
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

  // The module's own pictures: a side past kMaxAssetPictureSide, a picture past
  // kMaxAssetPicturePixels (16 MiB decoded) or all of them past kMaxAssetPicturePixelsTotal
  // (32 MiB) refuse the module. They come on top of the animation's.
  static constexpr std::uint64_t kMaxAssetPictureSide = 4096;
  static constexpr std::uint64_t kMaxAssetPicturePixels = 2048 * 2048;
  static constexpr std::uint64_t kMaxAssetPicturePixelsTotal = 4096 * 2048;
  // Longest asset name, in bytes.
  static constexpr std::size_t kMaxAssetName = 100;

  struct Asset {
    enum class Kind { OggSound, WavSound, Picture };
    std::string name;
    Kind kind;
    std::vector<std::uint8_t> bytes;
    bool sound() const { return kind != Kind::Picture; }
  };

  double width = 0;
  double height = 0;
  int frames = 0;                        // 0 when not given
  std::optional<std::string> animation;  // the Lottie animation as JSON text
  std::vector<Asset> assets;             // in the document's order
  std::string script;                    // empty when not given
};

// The document in `bytes`, or what makes it not one.
Result<MovieDocument> parseMovieDocument(std::string_view bytes);

}  // namespace platform
