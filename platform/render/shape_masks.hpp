#pragma once
// Round shapes (round rectangles and ellipses, filled or stroked) whose coverage is kept and laid
// down again on later frames. Cutting a curved outline into lines and finding what each pixel of
// it covers costs far more than laying that coverage down, and a screen shows the same buttons,
// tiles and dots frame after frame. The coverage is the one the drawing library finds for the
// shape at that very place: a shape is kept per outline, box, stroke width and the whole
// transform, and is drawn once, as the library draws it, onto a coverage surface of the target's
// size. It is laid down with the library's own arithmetic for a solid colour, so the pixels are
// the same; the colour is not kept, so a pressed button that only darkens keeps its coverage. A
// shape is kept from the second frame it is drawn in the same place (one that moves every frame is
// drawn as before), and only where nothing cuts it: a clip on whole pixels and the target's edges
// around it. Bounded in shapes and bytes, least recently drawn first. One owner, one thread.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/display/display_object.hpp"

typedef struct _cairo cairo_t;

namespace platform {

// The clip a painter draws under, in the target's pixels: `boxed` while it is a rectangle on whole
// pixels (from x0, y0 to x1, y1), as the drawing library then clips to whole pixels too.
struct DeviceClip {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool boxed = true;
};

// The outline of `shape` in `box` as the current path of `cr`.
void shapePath(cairo_t* cr, Shape shape, const Rect& box);
// The pixel the drawing library writes for `color` where a shape covers it fully.
std::uint32_t solidPixel(Color color);

class ShapeMasks {
 public:
  struct Limits {
    // Shapes kept between frames, with their coverage or only as seen once; none keeps nothing.
    std::size_t shapes = 512;
    // Bytes of coverage kept in all of them together.
    std::size_t bytes = std::size_t{4} << 20;
  };

  explicit ShapeMasks(Limits limits);
  ~ShapeMasks();
  ShapeMasks(const ShapeMasks&) = delete;
  ShapeMasks& operator=(const ShapeMasks&) = delete;

  // Fills (`strokeWidth` 0) or strokes the shape onto the target of `cr` from kept coverage, as
  // filling or stroking it there would. Returns false, having drawn nothing, where it does not
  // keep the shape's coverage (yet): the caller draws it.
  bool draw(cairo_t* cr, const DeviceClip& clip, Shape shape, const Rect& box, Color color,
            double strokeWidth);

  // solidPixel(), kept for the colours drawn lately.
  std::uint32_t pixel(Color color);

  // What is kept now, and how many shapes were laid down from kept coverage so far.
  std::size_t size() const;
  std::size_t bytes() const;
  std::size_t laidDown() const;

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

}  // namespace platform
