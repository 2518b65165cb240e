#include "platform/render/surface.hpp"

#include <cairo.h>

#include <cstring>

namespace platform {

namespace {

Error cairoError(const std::string& what, cairo_status_t status) {
  return Error{what + ": " + cairo_status_to_string(status)};
}

}  // namespace

Result<std::unique_ptr<Surface>> Surface::create(int width, int height) {
  if (width < 0 || height < 0) return Error{"negative surface size"};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_status_t status = cairo_surface_status(s); status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return cairoError(
        "cannot make a surface of " + std::to_string(width) + "x" + std::to_string(height), status);
  }
  return std::unique_ptr<Surface>(new Surface(s));
}

Result<std::unique_ptr<Surface>> Surface::readPng(const std::filesystem::path& file) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_status_t status = cairo_surface_status(png); status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return cairoError("cannot read " + file.string(), status);
  }
  if (cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32)
    return std::unique_ptr<Surface>(new Surface(png));

  // Opaque or grey PNGs come in other formats; bring them to ours.
  auto converted = create(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
  if (converted) {
    cairo_t* cr = cairo_create(converted.value()->handle());
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(converted.value()->handle());
  }
  cairo_surface_destroy(png);
  return converted;
}

Surface::~Surface() {
  cairo_surface_destroy(surface_);
}

int Surface::width() const {
  return cairo_image_surface_get_width(surface_);
}
int Surface::height() const {
  return cairo_image_surface_get_height(surface_);
}
int Surface::stride() const {
  return cairo_image_surface_get_stride(surface_);
}
const std::uint8_t* Surface::data() const {
  return cairo_image_surface_get_data(surface_);
}

std::uint32_t Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  std::uint32_t value;
  std::memcpy(&value, data() + static_cast<std::ptrdiff_t>(y) * stride() + x * 4, sizeof value);
  return value;
}

Status Surface::writePng(const std::filesystem::path& file) const {
  if (cairo_status_t status = cairo_surface_write_to_png(surface_, file.c_str());
      status != CAIRO_STATUS_SUCCESS)
    return cairoError("cannot write " + file.string(), status);
  return {};
}

}  // namespace platform
