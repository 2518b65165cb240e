#pragma once
// A picture painted shape over shape, four samples a pixel for smooth edges, saved as a PNG
// "data:" address: what the sample modules and the lesson tool draw their pictures on.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "tools/make-content/narration.hpp"

namespace grade6::tools {

struct Rgb {
  double r, g, b;
};
struct Pt {
  double x, y;
};

// A picture painted shape over shape, four samples a pixel for smooth edges.
class Canvas {
 public:
  Canvas(int width, int height, Rgb ground)
      : width_(width), height_(height), pixels_(std::size_t(width) * height, ground) {}

  // Every point for which `inside` holds, in `colour`.
  template <typename Inside>
  void fill(Inside inside, Rgb colour) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        int hits = 0;
        for (double sy : {0.25, 0.75})
          for (double sx : {0.25, 0.75}) hits += inside(Pt{x + sx, y + sy});
        if (!hits) continue;
        Rgb& p = pixels_[std::size_t(y) * width_ + x];
        const double t = hits / 4.0;
        p = {p.r + (colour.r - p.r) * t, p.g + (colour.g - p.g) * t, p.b + (colour.b - p.b) * t};
      }
  }
  void polygon(const std::vector<Pt>& corners, Rgb colour) {
    fill([&](Pt p) { return insidePolygon(corners, p); }, colour);
  }
  void disc(Pt centre, double radius, Rgb colour) {
    fill([&](Pt p) { return std::hypot(p.x - centre.x, p.y - centre.y) <= radius; }, colour);
  }
  // A thick line with round ends.
  void line(Pt a, Pt b, double width, Rgb colour) {
    fill(
        [&](Pt p) {
          const double dx = b.x - a.x, dy = b.y - a.y;
          const double t =
              std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy) <= width / 2;
        },
        colour);
  }

  platform::Result<std::string> png() const {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 24, SDL_PIXELFORMAT_RGB24),
        SDL_FreeSurface);
    if (!surface) return platform::Error{std::string("picture: ") + SDL_GetError()};
    auto* bytes = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const Rgb& c = pixels_[std::size_t(y) * width_ + x];
        std::uint8_t* p = bytes + y * surface->pitch + 3 * x;
        p[0] = channel(c.r), p[1] = channel(c.g), p[2] = channel(c.b);
      }
    // Flat colours compress far below the raw size; four bytes a pixel is more than enough.
    std::vector<char> buffer(std::size_t(width_) * height_ * 4 + 4096);
    std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> out(
        SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size())), SDL_RWclose);
    if (!out || IMG_SavePNG_RW(surface.get(), out.get(), 0) != 0)
      return platform::Error{std::string("picture: ") + IMG_GetError()};
    const auto size = static_cast<std::size_t>(SDL_RWtell(out.get()));
    return "data:image/png;base64," + base64(std::string_view(buffer.data(), size));
  }

 private:
  static bool insidePolygon(const std::vector<Pt>& corners, Pt p) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const Pt a = corners[i], b = corners[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
    return inside;
  }
  static std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  }

  int width_, height_;
  std::vector<Rgb> pixels_;
};

}  // namespace grade6::tools
