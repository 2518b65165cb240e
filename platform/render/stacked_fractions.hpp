#pragma once
// The stacked fractions of one caption's layout. Each U+FFFC that math_text.hpp put in the place
// of a fraction gets a shape as large as its numerator over a bar over its denominator, centred,
// so the layout itself measures its lines with them: their height, the width they take, where
// they wrap, and the layout's extents that the painter centres by and the drawn boxes report.
// Showing the layout draws them. The numerator and the denominator are laid out in the caption's
// own font at its own size, so they keep to the smallest text a screen may show.
//
// Made for a layout of `context`; it must outlive the layout. One thread.

#include <memory>
#include <vector>

#include "platform/render/math_text.hpp"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoAttrList PangoAttrList;

namespace platform {

class StackedFractions {
 public:
  // Lays out `fractions` in `font` within `context` (placed for its target already) and adds a
  // shape for each to `attributes`. Makes the context's layouts draw their shapes as fractions.
  StackedFractions(PangoContext* context, const PangoFontDescription* font,
                   const std::vector<MathText::Fraction>& fractions, PangoAttrList* attributes);
  ~StackedFractions();
  StackedFractions(const StackedFractions&) = delete;
  StackedFractions& operator=(const StackedFractions&) = delete;

  struct Stacked;

 private:
  std::vector<std::unique_ptr<Stacked>> stacked_;
};

}  // namespace platform
