#pragma once
// Captions laid out once and drawn again on later frames. Laying a caption out (matching its
// fonts, shaping it, breaking its lines) costs more than drawing it, and a screen shows the same
// captions frame after frame. A layout is kept per text, font size, wrap width and the scale of
// the transform, so that a kept one draws exactly as a fresh one would; once a limit is reached
// the least recently drawn goes first. Text is laid out in "DejaVu Sans", and texts in the Arabic
// script, in which Persian is written, in a Persian face. Mathematics in a caption is laid out
// as a pupil's books write it (math_text.hpp): each expression left to right, its fractions
// stacked (stacked_fractions.hpp), so whatever measures a caption through these layouts measures
// what is drawn. One owner, one thread.

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/display/geometry.hpp"
#include "platform/render/font_map.hpp"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform {

class TextLayouts {
 public:
  struct Limits {
    // Layouts kept between calls; with none, every caption is laid out afresh.
    std::size_t layouts = 512;
    // Bytes of text kept in all the layouts together; a longer text is laid out afresh each time.
    std::size_t textBytes = std::size_t{256} << 10;
  };

  TextLayouts(const FontMap& fonts, Limits limits);
  ~TextLayouts();
  TextLayouts(const TextLayouts&) = delete;
  TextLayouts& operator=(const TextLayouts&) = delete;

  // The layout of `utf8` at `fontSize` (at most `kMaxFontSize`), centred and wrapped within
  // `wrapWidth` pango units (-1: no wrapping), placed for the current transform of `cr`.
  // Invalid byte sequences are laid out as replacement characters. The layout is the caller's
  // to show until the next call; it must not be changed.
  PangoLayout* layout(cairo_t* cr, std::string_view utf8, double fontSize, int wrapWidth);

  // What is kept now.
  std::size_t size() const;
  std::size_t textBytes() const;

  static constexpr double kMaxFontSize = 2000;

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

// The wrap width, in pango units, of a text shown in `box`: its width, or -1 (no wrapping) for
// a box without one.
int wrapWidthFor(const Rect& box);
// Where a layout with the logical extents `logical` is shown to stand centred in `box`: the
// point to show it from. A box with a width wraps the text within it (the layout centres each
// line); one without leaves it unwrapped, centred on the box's middle.
Point textOrigin(const Rect& box, const Rect& logical);

}  // namespace platform
