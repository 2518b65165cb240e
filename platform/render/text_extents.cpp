#include "platform/render/text_extents.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/render/font_map.hpp"
#include "platform/render/text_layouts.hpp"

namespace platform {

struct TextExtents::Parts {
  struct DestroySurface {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  struct DestroyContext {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  };
  FontMap fonts;
  TextLayouts layouts{fonts, {}};
  // Layouts are made for a target, though nothing is drawn on it.
  std::unique_ptr<cairo_surface_t, DestroySurface> surface{
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4)};
  std::unique_ptr<cairo_t, DestroyContext> cr{cairo_create(surface.get())};
};

TextExtents::TextExtents() : parts_(std::make_unique<Parts>()) {}

TextExtents::~TextExtents() = default;

Rect TextExtents::centredBox(std::string_view utf8, double fontSize, double scale) {
  if (utf8.empty() || !(fontSize > 0) || !(scale > 0)) return {};
  cairo_t* cr = parts_->cr.get();
  cairo_identity_matrix(cr);
  cairo_scale(cr, scale, scale);
  PangoLayout* layout = parts_->layouts.layout(cr, utf8, fontSize, -1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  // As the painter places it: the logical box centred on the point.
  return {-logical.width / 2.0, -logical.height / 2.0, double(logical.width),
          double(logical.height)};
}

Rect TextExtents::inkIn(std::string_view utf8, double fontSize, const Rect& box, double scale) {
  if (utf8.empty() || !(fontSize > 0) || !(scale > 0)) return {};
  cairo_t* cr = parts_->cr.get();
  cairo_identity_matrix(cr);
  cairo_scale(cr, scale, scale);
  PangoLayout* layout = parts_->layouts.layout(cr, utf8, fontSize, wrapWidthFor(box));
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  const Point at = textOrigin(
      box, {double(logical.x), double(logical.y), double(logical.width), double(logical.height)});
  return {at.x + ink.x, at.y + ink.y, double(ink.width), double(ink.height)};
}

}  // namespace platform
