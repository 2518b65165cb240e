#include "platform/render/stacked_fractions.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace platform {

namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

PangoLayout* lineOf(PangoContext* context, const PangoFontDescription* font,
                    const std::string& text) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

// One fraction, in pango units about the point where the layout puts its shape: x from its
// left, y down from the line's baseline.
struct StackedFractions::Stacked {
  std::unique_ptr<PangoLayout, Unref> numerator, denominator;
  int numeratorX = 0, numeratorTop = 0;
  int denominatorX = 0, denominatorTop = 0;
  PangoRectangle bar{};
};

namespace {

void showPiece(cairo_t* cr, PangoLayout* layout, double x, double y, bool asPath) {
  cairo_move_to(cr, x, y);
  if (asPath)
    pango_cairo_layout_path(cr, layout);
  else
    pango_cairo_show_layout(cr, layout);
}

// Called as the layout is shown, with the current point on the baseline at the shape's left.
void drawStacked(cairo_t* cr, PangoAttrShape* shape, gboolean asPath, gpointer) {
  const auto* f = static_cast<const StackedFractions::Stacked*>(shape->data);
  if (!f) return;
  double x0 = 0, y0 = 0;
  cairo_get_current_point(cr, &x0, &y0);
  const double unit = 1.0 / PANGO_SCALE;
  showPiece(cr, f->numerator.get(), x0 + f->numeratorX * unit, y0 + f->numeratorTop * unit, asPath);
  showPiece(cr, f->denominator.get(), x0 + f->denominatorX * unit, y0 + f->denominatorTop * unit,
            asPath);
  cairo_new_sub_path(cr);
  cairo_rectangle(cr, x0 + f->bar.x * unit, y0 + f->bar.y * unit, f->bar.width * unit,
                  f->bar.height * unit);
  if (!asPath) cairo_fill(cr);
}

gpointer keepData(gconstpointer data) {
  return const_cast<gpointer>(data);
}

PangoRectangle joinedRect(const PangoRectangle& a, const PangoRectangle& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width);
  const int y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

StackedFractions::StackedFractions(PangoContext* context, const PangoFontDescription* font,
                                   const std::vector<MathText::Fraction>& fractions,
                                   PangoAttrList* attributes) {
  if (fractions.empty()) return;
  pango_cairo_context_set_shape_renderer(context, drawStacked, nullptr, nullptr);

  // Where the bar goes: on the font's axis, where a minus sign stands.
  PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
  const int size = pango_font_description_get_size(font);
  const int axis = pango_font_metrics_get_strikethrough_position(metrics);
  const int thickness =
      std::max(pango_font_metrics_get_strikethrough_thickness(metrics), size / 16);
  pango_font_metrics_unref(metrics);
  const int gap = size / 10, side = size / 12;
  const int barTop = -axis - thickness / 2;

  // The top and bottom of the ink of a line of `digits`, from its baseline; one layout each.
  std::map<std::string, std::pair<int, int>> rows;
  auto digitRows = [&](const std::string& digits) {
    auto [at, made] = rows.try_emplace(digits);
    if (made) {
      std::unique_ptr<PangoLayout, Unref> line(lineOf(context, font, digits));
      PangoRectangle ink;
      pango_layout_get_extents(line.get(), &ink, nullptr);
      const int top = ink.y - pango_layout_get_baseline(line.get());
      at->second = {top, top + ink.height};
    }
    return at->second;
  };

  for (const MathText::Fraction& fraction : fractions) {
    auto& f = *stacked_.emplace_back(std::make_unique<Stacked>());
    f.numerator.reset(lineOf(context, font, fraction.numerator));
    f.denominator.reset(lineOf(context, font, fraction.denominator));
    // Digits stand between the same top and bottom whichever they are (a Persian zero is a dot
    // half way up): those of a one of each script, and of the unknown where a part is one.
    std::string reference = "\u06f11";
    for (const std::string* part : {&fraction.numerator, &fraction.denominator})
      if (*part == "\u061f" || *part == "?" || *part == "\u25a1") reference += *part;
    const auto [digitTop, digitBottom] = digitRows(reference);
    PangoRectangle numeratorLogical, denominatorLogical;
    pango_layout_get_extents(f.numerator.get(), nullptr, &numeratorLogical);
    pango_layout_get_extents(f.denominator.get(), nullptr, &denominatorLogical);

    const int width = std::max(numeratorLogical.width, denominatorLogical.width) + 2 * side;
    const int numeratorBaseline = barTop - gap - digitBottom;
    const int denominatorBaseline = barTop + thickness + gap - digitTop;
    f.numeratorX = (width - numeratorLogical.width) / 2 - numeratorLogical.x;
    f.numeratorTop = numeratorBaseline - pango_layout_get_baseline(f.numerator.get());
    f.denominatorX = (width - denominatorLogical.width) / 2 - denominatorLogical.x;
    f.denominatorTop = denominatorBaseline - pango_layout_get_baseline(f.denominator.get());
    f.bar = {side / 2, barTop, width - side, thickness};

    PangoRectangle logical{0, numeratorBaseline + digitTop - gap, width, 0};
    logical.height = denominatorBaseline + digitBottom + gap - logical.y;
    PangoRectangle numeratorInk, denominatorInk;
    pango_layout_get_extents(f.numerator.get(), &numeratorInk, nullptr);
    pango_layout_get_extents(f.denominator.get(), &denominatorInk, nullptr);
    numeratorInk.x += f.numeratorX, numeratorInk.y += f.numeratorTop;
    denominatorInk.x += f.denominatorX, denominatorInk.y += f.denominatorTop;
    const PangoRectangle ink = joinedRect(f.bar, joinedRect(numeratorInk, denominatorInk));

    PangoAttribute* attribute =
        pango_attr_shape_new_with_data(&ink, &logical, &f, keepData, nullptr);
    attribute->start_index = static_cast<guint>(fraction.at);
    attribute->end_index = static_cast<guint>(fraction.at + 3);  // one U+FFFC
    pango_attr_list_insert(attributes, attribute);
  }
}

StackedFractions::~StackedFractions() = default;

}  // namespace platform
