#include "tests/picture/picture_files.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace g6test {

namespace {
struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
}  // namespace

void writePicture(const std::filesystem::path& file, PictureFormat format, int width, int height,
                  Rgba colour) {
  std::unique_ptr<SDL_Surface, SurfaceFree> surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  ASSERT_EQ(SDL_FillRect(surface.get(), nullptr,
                         SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a)),
            0);
  std::filesystem::create_directories(file.parent_path());
  int saved = format == PictureFormat::Jpeg ? IMG_SaveJPG(surface.get(), file.c_str(), 95)
                                            : IMG_SavePNG(surface.get(), file.c_str());
  ASSERT_EQ(saved, 0) << IMG_GetError();
}

bool pixelNear(const platform::Image& image, int x, int y, Rgba premultiplied, int tolerance) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  std::uint32_t pixel = image.pixels.at(static_cast<std::size_t>(y) * image.width + x);
  auto near = [tolerance](std::uint32_t channel, int want) {
    return std::abs(static_cast<int>(channel & 0xff) - want) <= tolerance;
  };
  return near(pixel >> 24, premultiplied.a) && near(pixel >> 16, premultiplied.r) &&
         near(pixel >> 8, premultiplied.g) && near(pixel, premultiplied.b);
}

}  // namespace g6test
