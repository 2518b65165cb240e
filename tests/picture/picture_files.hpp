#pragma once
// Pictures for tests, written with SDL2_image, and a look at decoded pixels.

#include <cstdint>
#include <filesystem>

#include "platform/display/controls.hpp"

namespace g6test {

struct Rgba {
  int r, g, b, a = 255;
};

enum class PictureFormat { Jpeg, Png };

// Writes a `width` x `height` picture of one colour, creating missing folders; a JPEG drops
// the alpha. Fails the calling test when it cannot.
void writePicture(const std::filesystem::path& file, PictureFormat format, int width, int height,
                  Rgba colour);

// Whether a premultiplied ARGB32 pixel of `image` at (x, y) is `premultiplied` within
// `tolerance` per channel (JPEG is lossy).
bool pixelNear(const platform::Image& image, int x, int y, Rgba premultiplied, int tolerance = 3);

}  // namespace g6test
