#include "platform/render/painter.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/scaled_picture.hpp"

namespace platform {

Painter::Painter(Surface& target, TextLayouts& layouts, BandWorkers* workers,
                 ScaledPictureCache* pictures, ShapeMasks* shapes)
    : target_(target),
      cr_(cairo_create(target.handle())),
      layouts_(layouts),
      workers_(workers),
      pictures_(pictures),
      shapes_(shapes),
      clips_{{0, 0, target.width(), target.height(), true}} {}

Painter::~Painter() {
  cairo_destroy(cr_);
}

void Painter::save() {
  cairo_save(cr_);
  clips_.push_back(clips_.back());
}
void Painter::restore() {
  // A colour still to be written was asked for under the whole target's clip, which a
  // restore can only widen to the whole target again.
  cairo_restore(cr_);
  if (clips_.size() > 1) clips_.pop_back();
}
void Painter::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}
void Painter::scale(double sx, double sy) {
  cairo_scale(cr_, sx, sy);
}

void Painter::clip(const Rect& box) {
  const double width = std::max(box.width, 0.0), height = std::max(box.height, 0.0);

  // The drawing library clips to whole pixels where the rectangle's corners and sides fall on
  // them; shapes inside such a clip come out as they would without it.
  DeviceClip next = clips_.back();
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  double x = box.x, y = box.y, w = width, h = height;
  cairo_user_to_device(cr_, &x, &y);
  cairo_user_to_device_distance(cr_, &w, &h);
  auto whole = [](double v) { return std::fabs(v) < 1 << 24 && v == std::floor(v); };
  if (!next.boxed || m.xy != 0 || m.yx != 0 || !whole(x) || !whole(y) || !whole(w) || !whole(h)) {
    next.boxed = false;
  } else {
    const double x1 = std::min(x, x + w), x2 = std::max(x, x + w);
    const double y1 = std::min(y, y + h), y2 = std::max(y, y + h);
    next.x0 = std::max(next.x0, static_cast<int>(x1));
    next.y0 = std::max(next.y0, static_cast<int>(y1));
    next.x1 = std::max(next.x0, std::min(next.x1, static_cast<int>(x2)));
    next.y1 = std::max(next.y0, std::min(next.y1, static_cast<int>(y2)));
  }
  // A colour still to be written covers the whole target; a clip that leaves the whole target
  // changes nothing for it.
  if (!next.boxed || next.x0 != 0 || next.y0 != 0 || next.x1 != target_.width() ||
      next.y1 != target_.height())
    settle();
  cairo_rectangle(cr_, box.x, box.y, width, height);
  cairo_clip(cr_);
  clips_.back() = next;
}

void Painter::setColor(Color c) {
  cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), c.a());
}

void Painter::clear(Color color) {
  if (!wholeClip()) {
    paintAll(color);
    return;
  }
  filling_ = true;
  fillColor_ = color;
}

bool Painter::wholeClip() const {
  const DeviceClip& now = clips_.back();
  return now.boxed && now.x0 == 0 && now.y0 == 0 && now.x1 == target_.width() &&
         now.y1 == target_.height();
}

bool Painter::coversTarget(const Rect& box) const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  if (m.xy != 0 || m.yx != 0 || !wholeClip()) return false;
  // Where the drawing library puts the rectangle's sides: its corner and its size each in the
  // library's fixed point, rounded as it rounds them.
  double x = box.x, y = box.y, w = box.width, h = box.height;
  cairo_user_to_device(cr_, &x, &y);
  cairo_user_to_device_distance(cr_, &w, &h);
  for (double v : {x, y, w, h})
    if (!(std::fabs(v) < 1 << 20)) return false;
  auto fixed = [](double v) { return std::nearbyint(v * 256); };
  const double left = fixed(x), right = left + fixed(w), top = fixed(y), bottom = top + fixed(h);
  return std::min(left, right) <= 0 && std::min(top, bottom) <= 0 &&
         std::max(left, right) >= 256.0 * target_.width() &&
         std::max(top, bottom) >= 256.0 * target_.height();
}

void Painter::paintAll(Color color) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColor(color);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Painter::settle() {
  if (!filling_) return;
  filling_ = false;
  paintAll(fillColor_);
}

void Painter::fill(Shape shape, const Rect& box, Color color) {
  if (shape == Shape::None || box.empty() || color.transparent()) return;
  if (shape == Shape::Rect && color.argb >> 24 == 0xff && coversTarget(box)) {
    // Every pixel in one colour, whatever was there: written with what comes next, or last.
    filling_ = true;
    fillColor_ = color;
    return;
  }
  settle();
  if (shapes_ && shapes_->draw(cr_, clips_.back(), shape, box, color, 0)) return;
  shapePath(cr_, shape, box);
  setColor(color);
  cairo_fill(cr_);
}

void Painter::stroke(Shape shape, const Rect& box, Color color, double width) {
  if (shape == Shape::None || box.empty() || color.transparent() || !(width > 0)) return;
  settle();
  if (shapes_ && shapes_->draw(cr_, clips_.back(), shape, box, color, width)) return;
  shapePath(cr_, shape, box);
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Painter::fillPart(Shape shape, const Rect& box, double fraction, Color color) {
  if (shape == Shape::None || box.empty() || color.transparent() || !(fraction > 0)) return;
  settle();
  cairo_save(cr_);
  shapePath(cr_, shape, box);
  cairo_clip(cr_);
  cairo_rectangle(cr_, box.x, box.y, box.width * std::min(fraction, 1.0), box.height);
  setColor(color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Painter::text(std::string_view utf8, const Rect& box, double fontSize, Color color) {
  if (utf8.empty() || !(fontSize > 0) || color.transparent()) return;
  settle();

  PangoLayout* layout = layouts_.layout(cr_, utf8, fontSize, wrapWidthFor(box));

  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  const Point at = textOrigin(
      box, {double(logical.x), double(logical.y), double(logical.width), double(logical.height)});
  cairo_move_to(cr_, at.x, at.y);
  setColor(color);
  pango_cairo_show_layout(cr_, layout);
  cairo_new_path(cr_);
}

void Painter::image(const Image& image, Point at) {
  if (image.width <= 0 || image.height <= 0) return;
  if (image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) return;
  int stride = image.width * 4;
  if (stride != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width)) return;
  if (filling_ && workers_ && pictures_) {
    // A picture over the one colour the whole target is to hold: written with it, and the
    // colour around it.
    UniformTarget over{pixelOf(fillColor_)};
    if (drawScaledPicture(cr_, image, at, *workers_, pictures_, &over)) {
      filling_ = false;
      fillAround(over, fillColor_);
      return;
    }
  }
  settle();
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

std::uint32_t Painter::pixelOf(Color color) {
  return shapes_ ? shapes_->pixel(color) : solidPixel(color);
}

void Painter::fillAround(const UniformTarget& drawn, Color color) {
  const int w = target_.width(), h = target_.height();
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  if (drawn.x0 >= drawn.x1 || drawn.y0 >= drawn.y1) {
    cairo_rectangle(cr_, 0, 0, w, h);
  } else {
    cairo_rectangle(cr_, 0, 0, w, drawn.y0);
    cairo_rectangle(cr_, 0, drawn.y1, w, h - drawn.y1);
    cairo_rectangle(cr_, 0, drawn.y0, drawn.x0, drawn.y1 - drawn.y0);
    cairo_rectangle(cr_, drawn.x1, drawn.y0, w - drawn.x1, drawn.y1 - drawn.y0);
  }
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColor(color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

Status Painter::finish() {
  settle();
  cairo_surface_flush(target_.handle());
  if (cairo_status_t status = cairo_status(cr_); status != CAIRO_STATUS_SUCCESS)
    return Error{std::string("drawing failed: ") + cairo_status_to_string(status)};
  return {};
}

}  // namespace platform
