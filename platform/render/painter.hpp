#pragma once
// Drawing on a Surface in the display tree's terms: shapes, captions and pictures under a stack
// of transforms and clips. Text is shaped, so Persian and other scripts come out joined and in
// their own direction; its layouts come from the renderer's TextLayouts. One painter per frame,
// on one thread.

#include <string_view>
#include <vector>

#include "platform/display/controls.hpp"
#include "platform/render/band_workers.hpp"
#include "platform/render/scaled_picture.hpp"
#include "platform/render/shape_masks.hpp"
#include "platform/render/surface.hpp"
#include "platform/render/text_layouts.hpp"

typedef struct _cairo cairo_t;

namespace platform {

class Painter {
 public:
  // Scaled pictures are drawn in bands on `workers` where that gives the same pixels; without
  // workers they are drawn in one go.
  // With a cache, a scaled picture's bands that did not change since the last frame are not
  // resampled again; with shape masks, round shapes drawn before in the same place are laid
  // down from their kept coverage.
  Painter(Surface& target, TextLayouts& layouts, BandWorkers* workers = nullptr,
          ScaledPictureCache* pictures = nullptr, ShapeMasks* shapes = nullptr);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Transforms and clips apply until the matching restore().
  void save();
  void restore();
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void clip(const Rect& box);

  // The whole clip in one colour. Where that is the whole target, it is written with what is
  // drawn next (a picture over it, or another such colour that covers it).
  void clear(Color color);
  void fill(Shape shape, const Rect& box, Color color);
  void stroke(Shape shape, const Rect& box, Color color, double width);
  // Fills the part of `box` left of `box.x + fraction * box.width`, cut to the shape.
  void fillPart(Shape shape, const Rect& box, double fraction, Color color);
  // UTF-8 text centred in `box`, wrapped within its width (no wrapping when it has none).
  // Invalid byte sequences are drawn as replacement characters.
  void text(std::string_view utf8, const Rect& box, double fontSize, Color color);
  void image(const Image& image, Point at);

  // Flushes the drawing into the surface's pixels; fails when the drawing went wrong.
  Status finish();

 private:
  void setColor(Color color);
  bool wholeClip() const;
  // Whether `box` under the current transform holds every pixel of the target.
  bool coversTarget(const Rect& box) const;
  void paintAll(Color color);
  // Writes the one colour the whole target is to hold, if it is not written yet.
  void settle();
  std::uint32_t pixelOf(Color color);
  void fillAround(const UniformTarget& drawn, Color color);

  Surface& target_;
  cairo_t* cr_;
  TextLayouts& layouts_;
  BandWorkers* workers_;
  ScaledPictureCache* pictures_;
  ShapeMasks* shapes_;
  std::vector<DeviceClip> clips_;  // the clip in force at each save()
  // The whole target is to hold this colour, not yet written.
  bool filling_ = false;
  Color fillColor_{};
};

}  // namespace platform
