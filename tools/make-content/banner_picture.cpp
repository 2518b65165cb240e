/*
 * Paints a banner of sky, stars and planets and saves it as a JPEG. The picture is built in
 * floating point, with colour parts from 0 to 1, so that soft edges can be blended layer by layer.
 * Only the finished picture is turned into bytes, copied row by row into an SDL surface and
 * written to the file.
 */
#include "tools/make-content/banner_picture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace grade6::tools {

namespace {

constexpr int kJpegQuality = 88;

struct Rgb {
  double r, g, b;
};

// Gives `a` at t = 0 and `b` at t = 1; callers keep t in that range, as nothing is clamped here.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Planet {
  double x, y, radius;
  Rgb colour;
};

// The nine planets of the main menu, as a gentle arc near the bottom.
Planet planet(int index) {
  static const Rgb kColours[9] = {{0.95, 0.55, 0.25}, {0.35, 0.70, 0.95}, {0.90, 0.80, 0.35},
                                  {0.55, 0.85, 0.45}, {0.85, 0.40, 0.55}, {0.45, 0.50, 0.95},
                                  {0.95, 0.65, 0.70}, {0.40, 0.85, 0.80}, {0.75, 0.55, 0.95}};
  // The middle of one of nine equal columns. Index 4 gives t = 0.5, where the sine is 1 and the
  // planet sits highest, at 0.62 of the height; index 0 is lower, at about 0.72.
  double t = (index + 0.5) / 9.0;
  double x = t * kBannerWidth;
  double y = kBannerHeight * 0.74 - std::sin(t * std::numbers::pi) * kBannerHeight * 0.12;
  // Varies the size from planet to planet, within 18 to 42 pixels.
  double radius = 30 + 12 * std::sin(index * 1.7 + 1.0);
  return {x, y, radius, kColours[index]};
}

// Sky, then stars, then planets, each painted over what is there.
std::vector<Rgb> paintSky() {
  // Stored row after row without gaps; writeBannerPicture() reads it back with the same index
  // formula.
  std::vector<Rgb> sky(static_cast<std::size_t>(kBannerWidth) * kBannerHeight);
  auto at = [&](int x, int y) -> Rgb& {
    return sky[static_cast<std::size_t>(y) * kBannerWidth + x];
  };
  for (int y = 0; y < kBannerHeight; ++y)
    for (int x = 0; x < kBannerWidth; ++x)
      at(x, y) =
          mix({0.04, 0.05, 0.20}, {0.30, 0.12, 0.40}, static_cast<double>(y) / kBannerHeight);

  std::mt19937 random(6);  // the same sky at every build
  std::uniform_real_distribution<double> across(0, kBannerWidth), down(0, kBannerHeight * 0.8);
  for (int i = 0; i < 140; ++i) {
    double sx = across(random), sy = down(random);
    // Three pixels each way cover the star's radius of 2.2, and the limits keep a star at the
    // border inside the picture.
    for (int y = std::max(0, int(sy) - 3); y <= std::min(kBannerHeight - 1, int(sy) + 3); ++y)
      for (int x = std::max(0, int(sx) - 3); x <= std::min(kBannerWidth - 1, int(sx) + 3); ++x) {
        double d = std::hypot(x - sx, y - sy);
        // Fades with distance: full star colour at the centre, half of it at 1.1 pixels, nothing
        // from 2.2 on.
        if (d < 2.2) at(x, y) = mix(at(x, y), {1, 1, 0.95}, 1 - d / 2.2);
      }
  }

  for (int i = 0; i < 9; ++i) {
    Planet p = planet(i);
    int top = std::max(0, int(p.y - p.radius) - 2),
        bottom = std::min(kBannerHeight - 1, int(p.y + p.radius) + 2);
    int left = std::max(0, int(p.x - p.radius) - 2),
        right = std::min(kBannerWidth - 1, int(p.x + p.radius) + 2);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        // For the light below, dx + dy = -radius, towards the top left, gives 1; the centre gives
        // about 0.62; +radius, at the lower right, gives 0.23, which is raised to 0.25 so that the
        // dark side keeps some colour.
        double dx = x - p.x, dy = y - p.y;
        double d = std::hypot(dx, dy);
        // Lit from the top left, with a soft edge.
        double light = std::clamp(1.0 - (dx + dy + p.radius) / (2.6 * p.radius), 0.25, 1.0);
        Rgb lit = {p.colour.r * light, p.colour.g * light, p.colour.b * light};
        // Covers fully up to the radius and fades out over one more pixel, which is why the box
        // reaches 2 pixels beyond it.
        at(x, y) = mix(at(x, y), lit, std::clamp(p.radius + 1 - d, 0.0, 1.0));
      }
  }
  return sky;
}

std::uint8_t channel(double value) {
  // Clamped before scaling, since 1.1 would become 281 and wrap round to 25 in a byte. 0.5 gives
  // 127.5, rounded to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

}  // namespace

platform::Status writeBannerPicture(const std::filesystem::path& file) {
  std::unique_ptr<SDL_Surface, SurfaceFree> surface(
      SDL_CreateRGBSurfaceWithFormat(0, kBannerWidth, kBannerHeight, 24, SDL_PIXELFORMAT_RGB24));
  if (!surface) return platform::Error{std::string("banner: ") + SDL_GetError()};

  const std::vector<Rgb> sky = paintSky();
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < kBannerHeight; ++y) {
    // Steps by the pitch, not by 3 * width, because SDL may pad its rows.
    std::uint8_t* row = pixels + y * surface->pitch;
    for (int x = 0; x < kBannerWidth; ++x) {
      const Rgb& c = sky[static_cast<std::size_t>(y) * kBannerWidth + x];
      row[3 * x + 0] = channel(c.r);
      row[3 * x + 1] = channel(c.g);
      row[3 * x + 2] = channel(c.b);
    }
  }

  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return platform::Error{"banner: " + error.message()};
  // The surface is freed by its deleter on this return as on the others.
  if (IMG_SaveJPG(surface.get(), file.c_str(), kJpegQuality) != 0)
    return platform::Error{std::string("banner: ") + IMG_GetError()};
  return {};
}

}  // namespace grade6::tools
