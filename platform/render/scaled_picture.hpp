#pragma once
// A picture drawn under a scale, the most costly drawing of a frame: a module's animation fills
// most of the stage and is resampled pixel by pixel. This draws it with the very sampling the
// pixel library would use, same pixels, but in bands of rows at once.

#include "platform/display/controls.hpp"
#include "platform/render/band_workers.hpp"

typedef struct _cairo cairo_t;

namespace platform {

// Draws `image` with its top-left corner at `at` under the current transform of `cr`, as
// painting it as a source there would. Returns false, having drawn nothing, where the pixels
// could differ from that: a transform that rotates, flips, keeps the size or shrinks by a
// quarter or more, a picture whose edges fall between pixels, or a clip that cuts it.
bool drawScaledPicture(cairo_t* cr, const Image& image, Point at, BandWorkers& workers);

}  // namespace platform
