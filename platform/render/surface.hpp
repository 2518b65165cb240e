#pragma once
// A pixel surface: premultiplied ARGB32, one 32-bit value per pixel in native byte order
// (0xAARRGGBB), rows `stride()` bytes apart. The desktop window blits these pixels as they are.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/result.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class Surface {
 public:
  // Fails for sizes the pixel library cannot hold (negative, too large, out of memory).
  static Result<std::unique_ptr<Surface>> create(int width, int height);
  // Reads a PNG file into an ARGB32 surface.
  static Result<std::unique_ptr<Surface>> readPng(const std::filesystem::path& file);

  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const;
  int height() const;
  int stride() const;
  const std::uint8_t* data() const;
  // The premultiplied 0xAARRGGBB value at (x, y); 0 outside the surface.
  std::uint32_t pixel(int x, int y) const;

  Status writePng(const std::filesystem::path& file) const;

  // For the drawing code of this folder.
  cairo_surface_t* handle() const { return surface_; }

 private:
  explicit Surface(cairo_surface_t* surface) : surface_(surface) {}
  cairo_surface_t* surface_;
};

}  // namespace platform
