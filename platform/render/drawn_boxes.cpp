#include "platform/render/drawn_boxes.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/display/controls.hpp"
#include "platform/render/font_map.hpp"
#include "platform/render/shown_look.hpp"
#include "platform/render/text_layouts.hpp"

namespace platform {

namespace {

Rect fromPango(const PangoRectangle& r) {
  return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

Rect shifted(Rect r, Point by) {
  r.x += by.x;
  r.y += by.y;
  return r;
}

// `local` of `object` on the stage, cut by every window on the way up.
Rect toStage(const DisplayObject& object, const Rect& local) {
  if (local.empty()) return {};
  const Point a = object.localToGlobal({local.x, local.y});
  const Point z = object.localToGlobal({local.x + local.width, local.y + local.height});
  double x0 = std::min(a.x, z.x), y0 = std::min(a.y, z.y);
  double x1 = std::max(a.x, z.x), y1 = std::max(a.y, z.y);
  for (const Container* up = object.parent(); up; up = up->parent()) {
    if (!up->window()) continue;
    const Rect& w = *up->window();
    const Point wa = up->localToGlobal({w.x, w.y});
    const Point wz = up->localToGlobal({w.x + w.width, w.y + w.height});
    x0 = std::max(x0, std::min(wa.x, wz.x)), y0 = std::max(y0, std::min(wa.y, wz.y));
    x1 = std::min(x1, std::max(wa.x, wz.x)), y1 = std::min(y1, std::max(wa.y, wz.y));
  }
  if (!(x1 > x0 && y1 > y0)) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Rect joined(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const double x1 = std::max(a.x + a.width, b.x + b.width);
  const double y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

struct DrawnBoxes::Fonts {
  Fonts()
      : layouts(map, {}),
        surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
        cr(cairo_create(surface)) {}
  ~Fonts() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  FontMap map;
  TextLayouts layouts;
  cairo_surface_t* surface;
  cairo_t* cr;
};

DrawnBoxes::DrawnBoxes() : fonts_(std::make_unique<Fonts>()) {}
DrawnBoxes::~DrawnBoxes() = default;

// What Renderer::drawOwn draws, box by box.
Rect DrawnBoxes::onStage(const Stage& stage, const DisplayObject& object) {
  const Look& look = object.look();
  const Rect& box = object.bounds();
  Rect drawn;

  const auto [fill, caption] = shownLook(object);

  if (dynamic_cast<const ProgressBar*>(&object) ||
      (look.shape != Shape::None && !fill.transparent()))
    drawn = box;
  if (look.shape != Shape::None && !look.stroke.transparent() && look.strokeWidth > 0) {
    const double half = look.strokeWidth / 2;
    drawn =
        joined(drawn, {box.x - half, box.y - half, box.width + 2 * half, box.height + 2 * half});
  }
  if (auto* picture = dynamic_cast<const Picture*>(&object); picture && picture->image())
    drawn = joined(
        drawn, {box.x, box.y, double(picture->image()->width), double(picture->image()->height)});

  const std::string_view text = stage.textShown(*caption);
  if (!text.empty() && look.fontSize > 0 && !look.textColor.transparent()) {
    // Laid out for the scale it is drawn at, as the renderer lays it out.
    const Point origin = object.localToGlobal({0, 0});
    const Point unitX = object.localToGlobal({1, 0}), unitY = object.localToGlobal({0, 1});
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, unitX.x - origin.x, unitY.y - origin.y);
    if (scale.xx != 0 && scale.yy != 0 && std::isfinite(scale.xx) && std::isfinite(scale.yy)) {
      cairo_set_matrix(fonts_->cr, &scale);
      PangoLayout* layout =
          fonts_->layouts.layout(fonts_->cr, text, look.fontSize, wrapWidthFor(box));
      PangoRectangle ink, logical;
      pango_layout_get_pixel_extents(layout, &ink, &logical);
      const Point at = textOrigin(box, fromPango(logical));
      drawn = joined(drawn, joined(shifted(fromPango(ink), at), shifted(fromPango(logical), at)));
    }
  }
  return toStage(object, drawn);
}

}  // namespace platform
