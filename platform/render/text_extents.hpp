#pragma once
// The box a caption takes where the renderer draws it: on one line, as it draws a label's text,
// unwrapped and centred on its point, or in a control's box. Laid out as the painter lays it
// out, so that a tool can tell where a text lies without drawing it. One owner, one thread.

#include <memory>
#include <string_view>

#include "platform/display/geometry.hpp"

namespace platform {

class TextExtents {
 public:
  TextExtents();
  ~TextExtents();
  TextExtents(const TextExtents&) = delete;
  TextExtents& operator=(const TextExtents&) = delete;

  // The logical box of `utf8` at `fontSize`, drawn centred on (0, 0) in units that the stage
  // shows at `scale` (the scale changes a layout a little, through hinting). Empty for an empty
  // text.
  Rect centredBox(std::string_view utf8, double fontSize, double scale = 1);
  // What the painter paints of `utf8` shown in `box` (wrapped within its width when it has one,
  // centred on its middle when it has none), in the box's units: the text's ink. Empty for an
  // empty text.
  Rect inkIn(std::string_view utf8, double fontSize, const Rect& box, double scale = 1);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
