#include "platform/render/text_layouts.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/render/math_text.hpp"
#include "platform/render/stacked_fractions.hpp"

namespace platform {

namespace {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FreeFont {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using FontPtr = std::unique_ptr<PangoFontDescription, FreeFont>;

// Whether the text holds a letter of the Arabic script, in which Persian is written.
bool arabicScript(std::string_view utf8) {
  for (const gchar* p = utf8.data(); p < utf8.data() + utf8.size(); p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if ((c >= 0x0600 && c <= 0x06ff) || (c >= 0xfb50 && c <= 0xfeff)) return true;
  }
  return false;
}

// Where a caption stands does not change its layout; its scale does (through hinting).
struct Key {
  std::string_view text;
  double fontSize;
  int wrapWidth;
  cairo_matrix_t ctm;  // x0 and y0 are not compared

  bool operator==(const Key& o) const {
    return text == o.text && fontSize == o.fontSize && wrapWidth == o.wrapWidth &&
           ctm.xx == o.ctm.xx && ctm.yx == o.ctm.yx && ctm.xy == o.ctm.xy && ctm.yy == o.ctm.yy;
  }
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15 + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(k.fontSize));
    mix(std::hash<int>{}(k.wrapWidth));
    for (double d : {k.ctm.xx, k.ctm.yx, k.ctm.xy, k.ctm.yy}) mix(std::hash<double>{}(d));
    return h;
  }
};

// A layout with a context of its own: a context shared by layouts placed for different
// transforms would have every one of them laid out again whenever the transform changed.
// A kept layout is shown as it is, without placing it for the transform again: the key holds
// what placing would change, and every target is an image surface with the same font options.
struct Entry {
  std::string text;
  Key key;  // its text views `text`
  std::unique_ptr<PangoContext, Unref> context;
  std::unique_ptr<StackedFractions> fractions;  // drawn by the layout, so kept longer
  std::unique_ptr<PangoLayout, Unref> layout;
};

}  // namespace

struct TextLayouts::Kept {
  Kept(PangoFontMap* map, Limits kept) : fonts(map), limits(kept) {}

  PangoFontMap* fonts;
  Limits limits;
  FontPtr latin{pango_font_description_from_string("DejaVu Sans")};
  FontPtr persian{pango_font_description_from_string("Nazli, DejaVu Sans")};
  std::list<Entry> recent;  // most recently drawn first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
  std::size_t textBytes = 0;
  std::list<Entry> scratch;  // the last layout that was not kept

  // Lays the text out into a new first entry of `into`, placed for `cr`.
  void make(std::list<Entry>& into, cairo_t* cr, std::string_view utf8, double fontSize,
            int wrapWidth, const cairo_matrix_t& ctm);
  void dropOldest();
};

void TextLayouts::Kept::make(std::list<Entry>& into, cairo_t* cr, std::string_view utf8,
                             double fontSize, int wrapWidth, const cairo_matrix_t& ctm) {
  Entry& e = into.emplace_front();
  e.text.assign(utf8);
  e.key = {e.text, fontSize, wrapWidth, ctm};
  e.context.reset(pango_font_map_create_context(fonts));
  // Fractions are measured as they will be drawn.
  pango_cairo_update_context(cr, e.context.get());
  e.layout.reset(pango_layout_new(e.context.get()));
  PangoLayout* layout = e.layout.get();
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);

  std::string valid;
  if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    valid.assign(utf8);
  } else {
    gchar* fixed = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    valid = fixed;
    g_free(fixed);
  }
  // Pango shapes and orders right-to-left text by itself; a Persian face draws it.
  // The Persian face draws its letters small for their size; it gets a fifth more.
  const bool arabic = arabicScript(valid);
  PangoFontDescription* font = arabic ? persian.get() : latin.get();
  const double size = std::min(arabic ? fontSize * 1.2 : fontSize, kMaxFontSize);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, wrapWidth);
  // Mathematics reads left to right, its fractions stacked, and the sentence about it in the
  // direction of its words, whatever it begins with.
  const MathText shown = mathText(valid);
  if (const Reading reading = paragraphReading(valid); reading != Reading::Unknown) {
    pango_context_set_base_dir(e.context.get(), reading == Reading::RightToLeft
                                                    ? PANGO_DIRECTION_RTL
                                                    : PANGO_DIRECTION_LTR);
    pango_layout_set_auto_dir(layout, FALSE);
  }
  pango_layout_set_text(layout, shown.text.data(), static_cast<int>(shown.text.size()));
  if (!shown.fractions.empty() || !shown.unbroken.empty()) {
    PangoAttrList* attributes = pango_attr_list_new();
    for (const MathRun& run : shown.unbroken) {
      PangoAttribute* unbroken = pango_attr_allow_breaks_new(FALSE);
      unbroken->start_index = static_cast<guint>(run.begin);
      unbroken->end_index = static_cast<guint>(run.end);
      pango_attr_list_insert(attributes, unbroken);
    }
    if (!shown.fractions.empty())
      e.fractions =
          std::make_unique<StackedFractions>(e.context.get(), font, shown.fractions, attributes);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
}

void TextLayouts::Kept::dropOldest() {
  Entry& oldest = recent.back();
  index.erase(oldest.key);
  textBytes -= oldest.text.size();
  recent.pop_back();
}

TextLayouts::TextLayouts(const FontMap& fonts, Limits limits)
    : kept_(std::make_unique<Kept>(fonts.handle(), limits)) {}

TextLayouts::~TextLayouts() = default;

PangoLayout* TextLayouts::layout(cairo_t* cr, std::string_view utf8, double fontSize,
                                 int wrapWidth) {
  Kept& k = *kept_;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  k.scratch.clear();

  std::list<Entry>* home = &k.recent;
  if (auto found = k.index.find(Key{utf8, fontSize, wrapWidth, ctm}); found != k.index.end()) {
    k.recent.splice(k.recent.begin(), k.recent, found->second);
  } else if (k.limits.layouts > 0 && utf8.size() <= k.limits.textBytes) {
    while (k.recent.size() >= k.limits.layouts || k.textBytes + utf8.size() > k.limits.textBytes)
      k.dropOldest();
    k.make(k.recent, cr, utf8, fontSize, wrapWidth, ctm);
    pango_cairo_update_layout(cr, k.recent.front().layout.get());
    k.index.emplace(k.recent.front().key, k.recent.begin());
    k.textBytes += utf8.size();
  } else {
    k.make(k.scratch, cr, utf8, fontSize, wrapWidth, ctm);
    pango_cairo_update_layout(cr, k.scratch.front().layout.get());
    home = &k.scratch;
  }
  return home->front().layout.get();
}

int wrapWidthFor(const Rect& box) {
  // Widths in pango units stay well inside an int.
  constexpr double kMaxWrapWidth = 1e6;
  return box.width > 0 ? static_cast<int>(std::min(box.width, kMaxWrapWidth) * PANGO_SCALE) : -1;
}

Point textOrigin(const Rect& box, const Rect& logical) {
  const double x = box.width > 0 ? box.x : box.x + (box.width - logical.width) / 2 - logical.x;
  return {x, box.y + (box.height - logical.height) / 2 - logical.y};
}

std::size_t TextLayouts::size() const {
  return kept_->recent.size();
}

std::size_t TextLayouts::textBytes() const {
  return kept_->textBytes;
}

}  // namespace platform
