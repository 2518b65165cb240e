#include "platform/render/painter.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/render/scaled_picture.hpp"

namespace platform {

namespace {

constexpr double kMaxCornerRadius = 12;
// Keeps widths in pango units well inside an int.
constexpr double kMaxWrapWidth = 1e6;

}  // namespace

Painter::Painter(Surface& target, TextLayouts& layouts, BandWorkers* workers,
                 ScaledPictureCache* pictures)
    : target_(target),
      cr_(cairo_create(target.handle())),
      layouts_(layouts),
      workers_(workers),
      pictures_(pictures) {}

Painter::~Painter() {
  cairo_destroy(cr_);
}

void Painter::save() {
  cairo_save(cr_);
}
void Painter::restore() {
  cairo_restore(cr_);
}
void Painter::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}
void Painter::scale(double sx, double sy) {
  cairo_scale(cr_, sx, sy);
}

void Painter::clip(const Rect& box) {
  cairo_rectangle(cr_, box.x, box.y, std::max(box.width, 0.0), std::max(box.height, 0.0));
  cairo_clip(cr_);
}

void Painter::setColor(Color c) {
  cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), c.a());
}

void Painter::clear(Color color) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColor(color);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Painter::path(Shape shape, const Rect& b) {
  cairo_new_path(cr_);
  switch (shape) {
    case Shape::None:
      break;
    case Shape::Rect:
      cairo_rectangle(cr_, b.x, b.y, b.width, b.height);
      break;
    case Shape::RoundRect: {
      double r = std::min({kMaxCornerRadius, b.width / 4, b.height / 4});
      double right = b.x + b.width, bottom = b.y + b.height;
      constexpr double kQuarter = std::numbers::pi / 2;
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, right - r, b.y + r, r, -kQuarter, 0);
      cairo_arc(cr_, right - r, bottom - r, r, 0, kQuarter);
      cairo_arc(cr_, b.x + r, bottom - r, r, kQuarter, 2 * kQuarter);
      cairo_arc(cr_, b.x + r, b.y + r, r, 2 * kQuarter, 3 * kQuarter);
      cairo_close_path(cr_);
      break;
    }
    case Shape::Ellipse: {
      // Scaling only the path keeps a stroke's width even around the ellipse.
      cairo_matrix_t saved;
      cairo_get_matrix(cr_, &saved);
      cairo_translate(cr_, b.x + b.width / 2, b.y + b.height / 2);
      cairo_scale(cr_, b.width / 2, b.height / 2);
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
      cairo_set_matrix(cr_, &saved);
      break;
    }
  }
}

void Painter::fill(Shape shape, const Rect& box, Color color) {
  if (shape == Shape::None || box.empty() || color.transparent()) return;
  path(shape, box);
  setColor(color);
  cairo_fill(cr_);
}

void Painter::stroke(Shape shape, const Rect& box, Color color, double width) {
  if (shape == Shape::None || box.empty() || color.transparent() || !(width > 0)) return;
  path(shape, box);
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Painter::fillPart(Shape shape, const Rect& box, double fraction, Color color) {
  if (shape == Shape::None || box.empty() || color.transparent() || !(fraction > 0)) return;
  cairo_save(cr_);
  path(shape, box);
  cairo_clip(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width * std::min(fraction, 1.0), box.height);
  setColor(color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Painter::text(std::string_view utf8, const Rect& box, double fontSize, Color color) {
  if (utf8.empty() || !(fontSize > 0) || color.transparent()) return;

  bool wraps = box.width > 0;
  PangoLayout* layout = layouts_.layout(
      cr_, utf8, fontSize,
      wraps ? static_cast<int>(std::min(box.width, kMaxWrapWidth) * PANGO_SCALE) : -1);

  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  double x = wraps ? box.x : box.x + (box.width - logical.width) / 2 - logical.x;
  double y = box.y + (box.height - logical.height) / 2 - logical.y;
  cairo_move_to(cr_, x, y);
  setColor(color);
  pango_cairo_show_layout(cr_, layout);
  cairo_new_path(cr_);
}

void Painter::image(const Image& image, Point at) {
  if (image.width <= 0 || image.height <= 0) return;
  if (image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) return;
  int stride = image.width * 4;
  if (stride != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width)) return;
  if (workers_ && drawScaledPicture(cr_, image, at, *workers_, pictures_)) return;
  // The image is only read as a source, so cairo may look at the const pixels directly.
  auto* bytes = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data()));
  cairo_surface_t* source = cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32,
                                                                image.width, image.height, stride);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, source, at.x, at.y);
  cairo_rectangle(cr_, at.x, at.y, image.width, image.height);
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_surface_finish(source);
  cairo_surface_destroy(source);
}

Status Painter::finish() {
  cairo_surface_flush(target_.handle());
  if (cairo_status_t status = cairo_status(cr_); status != CAIRO_STATUS_SUCCESS)
    return Error{std::string("drawing failed: ") + cairo_status_to_string(status)};
  return {};
}

}  // namespace platform
