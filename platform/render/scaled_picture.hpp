#pragma once
// A picture drawn under a scale, the most costly drawing of a frame: a module's animation fills
// most of the stage and is resampled pixel by pixel. This draws it with the very sampling the
// pixel library would use, same pixels, but in bands of rows at once.

#include <cstdint>
#include <vector>

#include "platform/display/controls.hpp"
#include "platform/render/band_workers.hpp"

typedef struct _cairo cairo_t;

namespace platform {

// What the last scaled picture left for the next frame: the picture's pixels as they were and
// their resampling, in bands of rows cut into strips of columns. An animation redraws only some
// of its picture from one frame to the next, so only the pieces whose source pixels changed are
// resampled again, on the workers or without them; the rest are composited from here. One
// picture at a time: another picture, place or scale starts anew.
struct ScaledPictureCache {
  const Image* image = nullptr;
  int width = 0, height = 0;
  double matrix[6] = {};
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<std::uint32_t> source;  // the picture's pixels when last resampled
  std::vector<std::uint32_t> scaled;  // rows y0..y1, columns x0..x1, premultiplied
  // Over a target of one colour: that pixel, and `scaled` holds the picture over it.
  bool overUniform = false;
  std::uint32_t under = 0;
  // Bands resampled anew in the last draw, of how many, and the pixels resampled in them (for
  // tests and benchmarks).
  int resampled = 0, bands = 0;
  long resampledPixels = 0;
};

// Draws `image` with its top-left corner at `at` under the current transform of `cr`, as
// painting it as a source there would. Returns false, having drawn nothing, where the pixels
// could differ from that: a transform that rotates, flips, keeps the size or shrinks by a
// quarter or more, a picture whose edges fall between pixels, or a clip that cuts it.
// With a cache, bands whose source rows are as the cache holds them are not resampled again.
//
// A target whose every pixel holds one value, not yet written: with `uniform` and a cache, the
// picture is drawn as it would be over that value, and its rectangle is written whole, every
// pixel of it (the picture over the value where it is see-through); the caller fills the rest.
// Returns false, having drawn nothing, where it cannot.
struct UniformTarget {
  std::uint32_t pixel;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // what was written
};
bool drawScaledPicture(cairo_t* cr, const Image& image, Point at, BandWorkers& workers,
                       ScaledPictureCache* cache = nullptr, UniformTarget* uniform = nullptr);

}  // namespace platform
