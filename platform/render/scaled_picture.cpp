#include "platform/render/scaled_picture.hpp"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Below this the pixel library widens its filter instead of sampling four pixels.
constexpr double kMinScale = 0.75;
// Smaller pictures are not worth waking the workers for.
constexpr long kBandedPixels = 256 * 256;
constexpr int kBands = 32;
constexpr int kStrips = 16;
// Device coordinates well inside the pixel library's 16.16 fixed point.
constexpr double kMaxDevice = 1 << 14;

struct Unref {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, Unref>;

// The drawing library's conversions, rounding to even as it does.
std::int64_t toFixed24_8(double d) {
  return static_cast<std::int64_t>(std::nearbyint(d * 256));
}
pixman_fixed_t toFixed16_16(double d) {
  return static_cast<pixman_fixed_t>(std::nearbyint(d * 65536));
}

// The sampling transform the drawing library derives from the device-to-picture matrix `m` for
// a drawing whose extents are centred on (xc, yc): whole pixels of translation go into the
// offsets, and the translation left is adjusted so that the fixed-point transform agrees with
// `m` at the centre.
void samplingTransform(cairo_matrix_t m, double xc, double yc, pixman_transform_t& t, int& ix,
                       int& iy) {
  ix = iy = 0;
  if (m.x0 != 0.0 || m.y0 != 0.0) {
    double tx = m.x0, ty = m.y0, norm = std::max(std::fabs(tx), std::fabs(ty));
    for (int i = -1; i < 2; i += 2)
      for (int j = -1; j < 2; j += 2) {
        double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
        if (std::fabs(den) < DBL_EPSILON) continue;
        double x = (m.y0 * m.xy - m.x0 * (m.yy + j)) * (1 / den);
        double y = (m.x0 * m.yx - m.y0 * (m.xx + i)) * (1 / den);
        if (double n = std::max(std::fabs(x), std::fabs(y)); norm > n) {
          norm = n;
          tx = x;
          ty = y;
        }
      }
    tx = std::floor(tx);
    ty = std::floor(ty);
    ix = static_cast<int>(-tx);
    iy = static_cast<int>(-ty);
    cairo_matrix_translate(&m, tx, ty);
  }
  t = {{{toFixed16_16(m.xx), toFixed16_16(m.xy), toFixed16_16(m.x0)},
        {toFixed16_16(m.yx), toFixed16_16(m.yy), toFixed16_16(m.y0)},
        {0, 0, pixman_fixed_1}}};
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;
  for (int round = 0; round < 5; ++round) {
    pixman_vector_t v{{toFixed16_16(xc), toFixed16_16(yc), pixman_fixed_1}};
    if (!pixman_transform_point_3d(&t, &v)) return;
    double x = pixman_fixed_to_double(v.vector[0]), y = pixman_fixed_to_double(v.vector[1]);
    cairo_matrix_transform_point(&inverse, &x, &y);
    x -= xc;
    y -= yc;
    cairo_matrix_transform_distance(&m, &x, &y);
    pixman_fixed_t dx = toFixed16_16(x), dy = toFixed16_16(y);
    t.matrix[0][2] -= dx;
    t.matrix[1][2] -= dy;
    if (dx == 0 && dy == 0) return;
  }
}

}  // namespace

bool drawScaledPicture(cairo_t* cr, const Image& image, Point at, BandWorkers& workers,
                       ScaledPictureCache* cache, UniformTarget* uniform) {
  if (uniform && !cache) return false;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  if (ctm.xy != 0 || ctm.yx != 0 || (ctm.xx == 1 && ctm.yy == 1)) return false;
  if (!(ctm.xx > kMinScale && ctm.yy > kMinScale)) return false;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
    return false;

  // The picture's outline in device space, in the drawing library's 24.8 fixed point. Far out
  // of the surface the fixed-point sampling overflows; the drawing library has its own answer.
  for (double v :
       {ctm.x0, ctm.y0, ctm.xx * (at.x + image.width) + ctm.x0,
        ctm.yy * (at.y + image.height) + ctm.y0, ctm.xx * at.x + ctm.x0, ctm.yy * at.y + ctm.y0})
    if (!(std::fabs(v) < kMaxDevice)) return false;
  std::int64_t left = toFixed24_8(ctm.xx * at.x + ctm.x0);
  std::int64_t top = toFixed24_8(ctm.yy * at.y + ctm.y0);
  std::int64_t right = left + toFixed24_8(ctm.xx * image.width);
  std::int64_t bottom = top + toFixed24_8(ctm.yy * image.height);
  if (left % 256 || top % 256 || right % 256 || bottom % 256) return false;

  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_user_to_device(cr, &cx1, &cy1);
  cairo_user_to_device(cr, &cx2, &cy2);
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  const int x0 = static_cast<int>(std::max<std::int64_t>(left / 256, 0));
  const int y0 = static_cast<int>(std::max<std::int64_t>(top / 256, 0));
  const int x1 = static_cast<int>(std::min<std::int64_t>(right / 256, width));
  const int y1 = static_cast<int>(std::min<std::int64_t>(bottom / 256, height));
  if (x0 >= x1 || y0 >= y1) {
    if (uniform) uniform->x0 = uniform->y0 = uniform->x1 = uniform->y1 = 0;
    return true;
  }
  if (cx1 > x0 || cy1 > y0 || cx2 < x1 || cy2 < y1) return false;

  // The device-to-picture matrix as the drawing library holds it.
  double ox = 0, oy = 0, xx = 1, yx = 0, xy = 0, yy = 1;
  cairo_device_to_user(cr, &ox, &oy);
  cairo_device_to_user_distance(cr, &xx, &yx);
  cairo_device_to_user_distance(cr, &xy, &yy);
  cairo_matrix_t toPicture;
  cairo_matrix_init(&toPicture, xx, yx, xy, yy, ox - at.x, oy - at.y);
  pixman_transform_t transform;
  int ix, iy;
  samplingTransform(toPicture, x0 + (x1 - x0) / 2., y0 + (y1 - y0) / 2., transform, ix, iy);

  cairo_surface_flush(target);
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
  const int stride = cairo_image_surface_get_stride(target);
  // Many thin bands, so that the threads finish close together. Kept bands pay on one thread
  // too: a changed row costs its band's resampling, not the whole picture's.
  const bool banded =
      static_cast<long>(x1 - x0) * (y1 - y0) >= kBandedPixels && (workers.threads() > 0 || cache);
  const int bands = banded ? std::min(kBands, y1 - y0) : 1;
  auto bandTop = [&](int band) { return y0 + (y1 - y0) * band / bands; };
  auto inBands = [&](const std::function<void(int)>& job) {
    if (bands == 1)
      job(0);
    else
      workers.run(bands, job);
  };
  // Each band has images of its own: the pixel library caches what it learns about an image.
  auto resample = [&](pixman_op_t op, std::uint32_t* into, int intoWidth, int intoHeight,
                      int intoStride, int dx, int dy, int r0, int r1, int c0, int c1) {
    if (r0 >= r1 || c0 >= c1) return;
    PixmanImage source(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                                const_cast<std::uint32_t*>(image.pixels.data()),
                                                image.width * 4));
    PixmanImage dest(
        pixman_image_create_bits(PIXMAN_a8r8g8b8, intoWidth, intoHeight, into, intoStride));
    if (!source || !dest) return;
    pixman_image_set_transform(source.get(), &transform);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_NONE);
    pixman_image_composite32(op, source.get(), nullptr, dest.get(), c0 + ix, r0 + iy, 0, 0, c0 - dx,
                             r0 - dy, c1 - c0, r1 - r0);
  };
  if (!cache) {
    inBands([&](int band) {
      resample(PIXMAN_OP_OVER, pixels, width, height, stride, 0, 0, bandTop(band),
               bandTop(band + 1), x0, x1);
    });
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
    return true;
  }

  // The same picture in the same place under the same scale keeps what was resampled.
  const double matrix[6] = {toPicture.xx, toPicture.yx, toPicture.xy,
                            toPicture.yy, toPicture.x0, toPicture.y0};
  const std::size_t pictureSize = static_cast<std::size_t>(image.width) * image.height;
  const int columns = x1 - x0;
  const bool kept =
      cache->image == &image && cache->width == image.width && cache->height == image.height &&
      cache->x0 == x0 && cache->y0 == y0 && cache->x1 == x1 && cache->y1 == y1 &&
      cache->bands == bands && std::equal(matrix, matrix + 6, cache->matrix) &&
      cache->overUniform == (uniform != nullptr) && (!uniform || cache->under == uniform->pixel);
  if (!kept) {
    cache->image = &image;
    cache->width = image.width;
    cache->height = image.height;
    std::copy(matrix, matrix + 6, cache->matrix);
    cache->x0 = x0, cache->y0 = y0, cache->x1 = x1, cache->y1 = y1;
    cache->bands = bands;
    cache->overUniform = uniform != nullptr;
    cache->under = uniform ? uniform->pixel : 0;
    cache->source.assign(pictureSize, 0);
    cache->scaled.assign(static_cast<std::size_t>(columns) * (y1 - y0), 0);
  }
  // The picture's rows a band samples, and the columns a strip of columns samples, with one to
  // spare on each side: bilinear sampling reads the pixels on both sides of a pixel's centre.
  auto sampled = [](double scale, double offset, int from, int to, int size, int& first,
                    int& last) {
    const double a = scale * (from + 0.5) + offset, b = scale * (to - 0.5) + offset;
    first = std::clamp(static_cast<int>(std::floor(std::min(a, b))) - 2, 0, size);
    last = std::clamp(static_cast<int>(std::ceil(std::max(a, b))) + 2, 0, size);
  };
  auto sourceRows = [&](int band, int& top, int& bottom) {
    sampled(toPicture.yy, toPicture.y0, bandTop(band), bandTop(band + 1), image.height, top,
            bottom);
  };
  // A band changed in a few columns is resampled in the strips of columns that changed: an
  // animation moves a small part of its picture at a time.
  const int strips = bands > 1 ? std::min(kStrips, columns) : 1;
  auto stripLeft = [&](int strip) { return x0 + columns * strip / strips; };
  std::vector<int> stripLeftColumn(static_cast<std::size_t>(strips)),
      stripRightColumn(static_cast<std::size_t>(strips));
  for (int strip = 0; strip < strips; ++strip)
    sampled(toPicture.xx, toPicture.x0, stripLeft(strip), stripLeft(strip + 1), image.width,
            stripLeftColumn[strip], stripRightColumn[strip]);
  // Bands share the rows at their borders. With no workers the picture's rows are compared once
  // each, before the bands, a few at a time; with workers each band compares its own rows, so
  // that one run of the workers does all.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(std::uint32_t);
  std::vector<char> changedRows;
  if (kept && bands > 1 && workers.threads() == 0) {
    changedRows.assign(static_cast<std::size_t>(image.height), 0);
    constexpr int kRowsAtOnce = 16;
    for (int y = 0; y < image.height; y += kRowsAtOnce) {
      const int end = std::min(y + kRowsAtOnce, image.height);
      const std::size_t from = static_cast<std::size_t>(y) * image.width;
      if (std::memcmp(image.pixels.data() + from, cache->source.data() + from,
                      (end - y) * rowBytes) == 0)
        continue;
      for (int row = y; row < end; ++row)
        changedRows[row] =
            std::memcmp(image.pixels.data() + static_cast<std::size_t>(row) * image.width,
                        cache->source.data() + static_cast<std::size_t>(row) * image.width,
                        rowBytes) != 0;
    }
  }
  // One run of the workers compares, resamples and composites each band: every band reads the
  // picture's rows as the cache held them before this draw, which is updated only after.
  std::vector<char> stale(static_cast<std::size_t>(bands) * strips, !kept);
  std::vector<long> resampledPixels(static_cast<std::size_t>(bands), 0);
  inBands([&](int band) {
    const int r0 = bandTop(band), r1 = bandTop(band + 1);
    char* staleStrips = stale.data() + static_cast<std::ptrdiff_t>(band) * strips;
    if (kept) {
      int top, bottom;
      sourceRows(band, top, bottom);
      const std::uint32_t* now =
          image.pixels.data() + static_cast<std::ptrdiff_t>(top) * image.width;
      const std::uint32_t* was =
          cache->source.data() + static_cast<std::ptrdiff_t>(top) * image.width;
      const bool changed = changedRows.empty()
                               ? std::memcmp(now, was, (bottom - top) * rowBytes) != 0
                               : std::find(changedRows.begin() + top, changedRows.begin() + bottom,
                                           1) != changedRows.begin() + bottom;
      if (changed)
        for (int y = top; y < bottom; ++y, now += image.width, was += image.width) {
          if (changedRows.empty() ? std::memcmp(now, was, rowBytes) == 0 : !changedRows[y])
            continue;
          for (int strip = 0; strip < strips; ++strip)
            staleStrips[strip] =
                staleStrips[strip] ||
                std::memcmp(
                    now + stripLeftColumn[strip], was + stripLeftColumn[strip],
                    static_cast<std::size_t>(stripRightColumn[strip] - stripLeftColumn[strip]) *
                        sizeof(std::uint32_t)) != 0;
        }
    }
    if (r0 >= r1) return;
    // Runs of changed strips, resampled each in one go.
    auto eachStale = [&](const std::function<void(int, int)>& redo) {
      for (int strip = 0; strip < strips;) {
        if (!staleStrips[strip]) {
          ++strip;
          continue;
        }
        int end = strip + 1;
        while (end < strips && staleStrips[end]) ++end;
        redo(stripLeft(strip), stripLeft(end));
        resampledPixels[band] += static_cast<long>(stripLeft(end) - stripLeft(strip)) * (r1 - r0);
        strip = end;
      }
    };
    std::uint32_t* rows = cache->scaled.data() + static_cast<std::ptrdiff_t>(r0 - y0) * columns;
    if (uniform) {
      // The picture over the target's one value, written row by row as it is.
      eachStale([&](int c0, int c1) {
        for (int y = r0; y < r1; ++y)
          std::fill_n(rows + static_cast<std::ptrdiff_t>(y - r0) * columns + (c0 - x0), c1 - c0,
                      uniform->pixel);
        resample(PIXMAN_OP_OVER, cache->scaled.data(), columns, y1 - y0, columns * 4, x0, y0, r0,
                 r1, c0, c1);
      });
      for (int y = r0; y < r1; ++y)
        std::memcpy(reinterpret_cast<unsigned char*>(pixels) +
                        static_cast<std::ptrdiff_t>(y) * stride + x0 * 4,
                    rows + static_cast<std::ptrdiff_t>(y - r0) * columns,
                    static_cast<std::size_t>(columns) * 4);
      return;
    }
    eachStale([&](int c0, int c1) {
      resample(PIXMAN_OP_SRC, cache->scaled.data(), columns, y1 - y0, columns * 4, x0, y0, r0, r1,
               c0, c1);
    });
    PixmanImage from(pixman_image_create_bits(PIXMAN_a8r8g8b8, columns, y1 - y0,
                                              cache->scaled.data(), columns * 4));
    PixmanImage dest(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels, stride));
    if (!from || !dest) return;
    pixman_image_composite32(PIXMAN_OP_OVER, from.get(), nullptr, dest.get(), 0, r0 - y0, 0, 0, x0,
                             r0, columns, r1 - r0);
  });
  cache->resampled = 0;
  cache->resampledPixels = 0;
  for (int band = 0; band < bands; ++band) {
    cache->resampledPixels += resampledPixels[band];
    const char* staleStrips = stale.data() + static_cast<std::ptrdiff_t>(band) * strips;
    if (std::find(staleStrips, staleStrips + strips, 1) == staleStrips + strips) continue;
    ++cache->resampled;
    int top, bottom;
    sourceRows(band, top, bottom);
    const std::size_t from = static_cast<std::size_t>(top) * image.width;
    std::copy(image.pixels.begin() + static_cast<std::ptrdiff_t>(from),
              image.pixels.begin() + static_cast<std::ptrdiff_t>(from) +
                  static_cast<std::ptrdiff_t>(bottom - top) * image.width,
              cache->source.begin() + static_cast<std::ptrdiff_t>(from));
  }
  cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
  if (uniform) uniform->x0 = x0, uniform->y0 = y0, uniform->x1 = x1, uniform->y1 = y1;
  return true;
}

}  // namespace platform
