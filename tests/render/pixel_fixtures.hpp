#pragma once
// What the render tests compare and draw from: surfaces byte for byte, and pictures of noise.

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/display/controls.hpp"
#include "platform/render/surface.hpp"

namespace g6test {

// Whether two surfaces hold the same pixels, byte for byte.
inline bool samePixels(const platform::Surface& a, const platform::Surface& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride()) return false;
  return std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.stride()) * a.height()) == 0;
}

// Premultiplied pixels of every alpha, so that both sampling and blending show any difference.
inline std::shared_ptr<const platform::Image> noise(int width, int height, std::uint32_t seed) {
  auto image = std::make_shared<platform::Image>();
  image->width = width;
  image->height = height;
  std::uint32_t state = seed;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1664525 + 1013904223;
    std::uint32_t a = state >> 24, c = (state >> 8) & 0xffffff;
    auto part = [&](int shift) { return ((c >> shift) & 0xff) * a / 255; };
    image->pixels.push_back(a << 24 | part(16) << 16 | part(8) << 8 | part(0));
  }
  return image;
}

}  // namespace g6test
