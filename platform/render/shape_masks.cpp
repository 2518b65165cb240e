#include "platform/render/shape_masks.hpp"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <numbers>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr double kMaxCornerRadius = 12;
// Colours whose pixel value is kept; a screen uses a few dozen.
constexpr std::size_t kMaxColours = 256;

struct DestroySurface {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, DestroySurface>;
struct DestroyContext {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, DestroyContext>;
struct UnrefImage {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, UnrefImage>;

// The drawing library lays a solid colour of full opacity down as every channel of
// src * a + dst * (255 - a), each product divided by 255 as it rounds them and the sum held at
// 255. Pixels gathered into one row are blended a block at a time, each channel on its own in
// lanes of 16 bits, which compilers vectorise on their own.
constexpr std::size_t kBlockPixels = 4;
constexpr std::size_t kBlockBytes = kBlockPixels * 4;

// `pixels` holds whole blocks, `cover` each pixel's coverage once for every channel, and `src`
// the colour's pixel once for every pixel of a block.
void lerpBlocks(std::uint8_t* __restrict pixels, const std::uint8_t* __restrict cover,
                const std::uint8_t* __restrict src, std::size_t blocks) {
  for (std::size_t b = 0; b < blocks; ++b, pixels += kBlockBytes, cover += kBlockBytes)
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
      const std::uint16_t a = cover[i];
      const std::uint16_t s = static_cast<std::uint16_t>(src[i] * a + 0x7f);
      const std::uint16_t d = static_cast<std::uint16_t>(pixels[i] * (255 - a) + 0x7f);
      const std::uint16_t sum =
          static_cast<std::uint16_t>(((s + (s >> 8)) >> 8) + ((d + (d >> 8)) >> 8));
      pixels[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(sum, 255));
    }
}

// Copies the pixels of a run. Most runs of partly covered pixels are a few pixels long, for
// which a call to the library's copy costs more than the copy.
std::uint32_t* copyPixels(const std::uint32_t* from, int count, std::uint32_t* to) {
  constexpr int kShort = 8;
  if (count > kShort) return std::copy_n(from, count, to);
  for (int i = 0; i < kShort; ++i) {
    if (i == count) break;
    to[i] = from[i];
  }
  return to + count;
}

// Everything that decides where the outline's points land on the target's pixels.
struct Key {
  Shape shape;
  double strokeWidth;  // 0: filled
  double box[4];
  double ctm[6];

  bool operator==(const Key& o) const {
    return shape == o.shape && strokeWidth == o.strokeWidth && std::equal(box, box + 4, o.box) &&
           std::equal(ctm, ctm + 6, o.ctm);
  }
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<int>{}(static_cast<int>(k.shape));
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15 + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(k.strokeWidth));
    for (double d : k.box) mix(std::hash<double>{}(d));
    for (double d : k.ctm) mix(std::hash<double>{}(d));
    return h;
  }
};

// Pixels of the same kind in a row: fully covered (in `rows` rows from `row` on), or partly
// (their coverage in the mask, and in `edgeCover`).
struct Run {
  std::uint16_t row, x, length, rows;
  bool full;
};

struct Entry {
  enum class State { Seen, Kept, Drawn };  // Drawn: the caller draws it, always
  Key key;
  State state = State::Seen;
  int x0 = 0, y0 = 0, width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> mask;  // coverage, `stride` bytes a row
  std::vector<Run> runs;           // the fully covered first, then the partly covered by rows
  std::size_t fullRuns = 0;
  // The partly covered pixels' coverage in the order of their runs, each byte once for every
  // channel, in whole blocks.
  std::vector<std::uint8_t> edgeCover;
  std::size_t edgePixels = 0;
  // The target's partly covered pixels when last laid down in an opaque colour, before and after:
  // a screen at rest lays the same shape in the same colour over the same pixels frame after
  // frame, and the comparison costs less than the blending.
  std::vector<std::uint32_t> under, over;
  std::uint32_t overValue = 0;  // 0: none laid down yet, as no opaque colour is 0
  std::size_t bytes() const {
    return mask.size() + runs.size() * sizeof(Run) + edgeCover.size() +
           (under.size() + over.size()) * sizeof(std::uint32_t);
  }
};

}  // namespace

void shapePath(cairo_t* cr, Shape shape, const Rect& b) {
  cairo_new_path(cr);
  switch (shape) {
    case Shape::None:
      break;
    case Shape::Rect:
      cairo_rectangle(cr, b.x, b.y, b.width, b.height);
      break;
    case Shape::RoundRect: {
      double r = std::min({kMaxCornerRadius, b.width / 4, b.height / 4});
      double right = b.x + b.width, bottom = b.y + b.height;
      constexpr double kQuarter = std::numbers::pi / 2;
      cairo_new_sub_path(cr);
      cairo_arc(cr, right - r, b.y + r, r, -kQuarter, 0);
      cairo_arc(cr, right - r, bottom - r, r, 0, kQuarter);
      cairo_arc(cr, b.x + r, bottom - r, r, kQuarter, 2 * kQuarter);
      cairo_arc(cr, b.x + r, b.y + r, r, 2 * kQuarter, 3 * kQuarter);
      cairo_close_path(cr);
      break;
    }
    case Shape::Ellipse: {
      // Scaling only the path keeps a stroke's width even around the ellipse.
      cairo_matrix_t saved;
      cairo_get_matrix(cr, &saved);
      cairo_translate(cr, b.x + b.width / 2, b.y + b.height / 2);
      cairo_scale(cr, b.width / 2, b.height / 2);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
      cairo_set_matrix(cr, &saved);
      break;
    }
  }
}

struct ShapeMasks::Kept {
  explicit Kept(Limits kept) : limits(kept) {}

  Limits limits;
  std::list<Entry> recent;  // most recently drawn first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
  std::size_t bytes = 0;
  std::size_t laidDown = 0;
  // Coverage is drawn here, at the size of the target, so that the drawing library places the
  // outline exactly as it does on the target; it is all zero between draws.
  SurfacePtr coverage;
  std::unordered_map<std::uint32_t, std::uint32_t> colours;
  // The target's partly covered pixels of one shape, gathered into one row while they blend.
  std::vector<std::uint32_t> edges;

  void remember(const Key& key);
  void drop(std::list<Entry>::iterator entry);
  void keepWithin();
  void cover(Entry& e, const cairo_matrix_t& ctm, int width, int height);
  std::uint32_t pixel(Color color);
  void layDown(cairo_surface_t* target, Entry& e, Color color);
};

void ShapeMasks::Kept::remember(const Key& key) {
  recent.emplace_front().key = key;
  index.emplace(key, recent.begin());
  keepWithin();
}

void ShapeMasks::Kept::drop(std::list<Entry>::iterator entry) {
  bytes -= entry->bytes();
  index.erase(entry->key);
  recent.erase(entry);
}

void ShapeMasks::Kept::keepWithin() {
  while (recent.size() > limits.shapes || (bytes > limits.bytes && recent.size() > 1))
    drop(std::prev(recent.end()));
}

// The shape's coverage as the drawing library finds it on a target of `width` x `height` under
// `ctm`, kept where the shape lies wholly inside the target with a pixel to spare.
void ShapeMasks::Kept::cover(Entry& e, const cairo_matrix_t& ctm, int width, int height) {
  e.state = Entry::State::Drawn;
  if (!coverage || cairo_image_surface_get_width(coverage.get()) != width ||
      cairo_image_surface_get_height(coverage.get()) != height) {
    coverage.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) {
      coverage.reset();
      return;
    }
  }
  ContextPtr cr(cairo_create(coverage.get()));
  cairo_set_matrix(cr.get(), &ctm);
  shapePath(cr.get(), e.key.shape, {e.key.box[0], e.key.box[1], e.key.box[2], e.key.box[3]});
  double x1, y1, x2, y2;
  if (e.key.strokeWidth > 0) {
    cairo_set_line_width(cr.get(), e.key.strokeWidth);
    cairo_stroke_extents(cr.get(), &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr.get(), &x1, &y1, &x2, &y2);
  }
  double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr.get(), &xs[i], &ys[i]);
  const double left = std::floor(*std::min_element(xs, xs + 4)) - 1;
  const double right = std::ceil(*std::max_element(xs, xs + 4)) + 1;
  const double top = std::floor(*std::min_element(ys, ys + 4)) - 1;
  const double bottom = std::ceil(*std::max_element(ys, ys + 4)) + 1;
  if (!(left >= 0 && top >= 0 && right <= width && bottom <= height && left < right &&
        top < bottom))
    return;
  e.x0 = static_cast<int>(left);
  e.y0 = static_cast<int>(top);
  e.width = static_cast<int>(right) - e.x0;
  e.height = static_cast<int>(bottom) - e.y0;
  e.stride = (e.width + 3) & ~3;  // the pixel library's rows are whole words
  if (static_cast<std::size_t>(e.stride) * e.height > limits.bytes) return;

  cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
  if (e.key.strokeWidth > 0)
    cairo_stroke(cr.get());
  else
    cairo_fill(cr.get());
  cairo_surface_flush(coverage.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return;

  unsigned char* data = cairo_image_surface_get_data(coverage.get());
  const int stride = cairo_image_surface_get_stride(coverage.get());
  e.mask.assign(static_cast<std::size_t>(e.stride) * e.height, 0);
  for (int y = 0; y < e.height; ++y) {
    unsigned char* row = data + static_cast<std::ptrdiff_t>(e.y0 + y) * stride + e.x0;
    std::uint8_t* into = e.mask.data() + static_cast<std::ptrdiff_t>(y) * e.stride;
    std::memcpy(into, row, static_cast<std::size_t>(e.width));
    std::memset(row, 0, static_cast<std::size_t>(e.width));
    for (int x = 0; x < e.width;) {
      const std::uint8_t a = into[x];
      if (a == 0) {
        ++x;
        continue;
      }
      const bool full = a == 0xff;
      int end = x + 1;
      while (end < e.width && into[end] != 0 && (into[end] == 0xff) == full) ++end;
      e.runs.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(x),
                        static_cast<std::uint16_t>(end - x), 1, full});
      x = end;
    }
  }
  // Runs cover each pixel once at most, so they may be laid down in any order: fully covered
  // runs one under another become one rectangle.
  auto order = [](const Run& r) {
    return r.full ? std::make_tuple(0, int{r.x}, int{r.length}, int{r.row})
                  : std::make_tuple(1, int{r.row}, int{r.x}, 0);
  };
  std::sort(e.runs.begin(), e.runs.end(),
            [&](const Run& a, const Run& b) { return order(a) < order(b); });
  std::vector<Run> merged;
  for (const Run& run : e.runs) {
    if (!merged.empty() && run.full && merged.back().full && merged.back().x == run.x &&
        merged.back().length == run.length && merged.back().row + merged.back().rows == run.row)
      ++merged.back().rows;
    else
      merged.push_back(run);
  }
  e.runs = std::move(merged);
  for (const Run& run : e.runs) {
    if (run.full) {
      ++e.fullRuns;
      continue;
    }
    const std::uint8_t* a = e.mask.data() + static_cast<std::ptrdiff_t>(run.row) * e.stride + run.x;
    for (int i = 0; i < run.length; ++i) e.edgeCover.insert(e.edgeCover.end(), 4, a[i]);
    e.edgePixels += run.length;
  }
  // Coverage 0 leaves the padding's pixels as they are.
  e.edgeCover.resize((e.edgePixels + kBlockPixels - 1) / kBlockPixels * kBlockBytes, 0);
  e.under.resize(e.edgeCover.size() / 4);
  e.over.resize(e.edgeCover.size() / 4);
  cairo_surface_mark_dirty_rectangle(coverage.get(), e.x0, e.y0, e.width, e.height);
  e.state = Entry::State::Kept;
  bytes += e.bytes();
}

std::uint32_t solidPixel(Color color) {
  SurfacePtr one(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  ContextPtr cr(cairo_create(one.get()));
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr.get(), color.r(), color.g(), color.b(), color.a());
  cairo_paint(cr.get());
  cairo_surface_flush(one.get());
  std::uint32_t value;
  std::memcpy(&value, cairo_image_surface_get_data(one.get()), sizeof value);
  return value;
}

std::uint32_t ShapeMasks::Kept::pixel(Color color) {
  if (auto found = colours.find(color.argb); found != colours.end()) return found->second;
  const std::uint32_t value = solidPixel(color);
  if (colours.size() >= kMaxColours) colours.clear();
  colours.emplace(color.argb, value);
  return value;
}

void ShapeMasks::Kept::layDown(cairo_surface_t* target, Entry& e, Color color) {
  const std::uint32_t value = pixel(color);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  if (value >> 24 == 0xff) {
    // A colour of full opacity replaces what it covers fully and is mixed in where it does not.
    for (std::size_t r = 0; r < e.fullRuns; ++r) {
      const Run& run = e.runs[r];
      pixman_fill(reinterpret_cast<std::uint32_t*>(data), stride / 4, 32, e.x0 + run.x,
                  e.y0 + run.row, run.length, run.rows, value);
    }
    // The edges' runs are short, a few pixels each: blended in one go, not run by run.
    if (e.edgePixels == 0) {
      cairo_surface_mark_dirty_rectangle(target, e.x0, e.y0, e.width, e.height);
      return;
    }
    edges.resize(e.edgeCover.size() / 4);
    auto edgeRun = [&](const Run& run) {
      return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(e.y0 + run.row) *
                                                         stride) +
             e.x0 + run.x;
    };
    std::uint32_t* at = edges.data();
    for (std::size_t r = e.fullRuns; r < e.runs.size(); ++r)
      at = copyPixels(edgeRun(e.runs[r]), e.runs[r].length, at);
    const std::size_t edgeBytes = e.edgePixels * sizeof(std::uint32_t);
    if (e.overValue != value || std::memcmp(edges.data(), e.under.data(), edgeBytes) != 0) {
      std::memcpy(e.under.data(), edges.data(), edgeBytes);
      std::uint32_t block[kBlockPixels];
      std::fill_n(block, kBlockPixels, value);
      std::uint8_t src[kBlockBytes];
      std::memcpy(src, block, sizeof src);
      lerpBlocks(reinterpret_cast<std::uint8_t*>(edges.data()), e.edgeCover.data(), src,
                 e.edgeCover.size() / kBlockBytes);
      std::memcpy(e.over.data(), edges.data(), edgeBytes);
      e.overValue = value;
    }
    at = e.over.data();
    for (std::size_t r = e.fullRuns; r < e.runs.size(); ++r) {
      copyPixels(at, e.runs[r].length, edgeRun(e.runs[r]));
      at += e.runs[r].length;
    }
  } else {
    // A see-through colour goes over through its coverage, as the pixel library composites it.
    auto wide = [](std::uint32_t v, int shift) {
      return static_cast<std::uint16_t>(((v >> shift) & 0xff) * 0x101);
    };
    const pixman_color_t solid{wide(value, 16), wide(value, 8), wide(value, 0), wide(value, 24)};
    PixmanImage source(pixman_image_create_solid_fill(&solid));
    PixmanImage mask(pixman_image_create_bits(
        PIXMAN_a8, e.width, e.height,
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(e.mask.data())), e.stride));
    PixmanImage dest(pixman_image_create_bits(
        PIXMAN_a8r8g8b8, cairo_image_surface_get_width(target),
        cairo_image_surface_get_height(target), reinterpret_cast<std::uint32_t*>(data), stride));
    if (source && mask && dest)
      pixman_image_composite32(PIXMAN_OP_OVER, source.get(), mask.get(), dest.get(), 0, 0, 0, 0,
                               e.x0, e.y0, e.width, e.height);
  }
  cairo_surface_mark_dirty_rectangle(target, e.x0, e.y0, e.width, e.height);
}

ShapeMasks::ShapeMasks(Limits limits) : kept_(std::make_unique<Kept>(limits)) {}

ShapeMasks::~ShapeMasks() = default;

bool ShapeMasks::draw(cairo_t* cr, const DeviceClip& clip, Shape shape, const Rect& box,
                      Color color, double strokeWidth) {
  Kept& k = *kept_;
  if (k.limits.shapes == 0 || (shape != Shape::RoundRect && shape != Shape::Ellipse)) return false;
  if (!clip.boxed || cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
      cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
    return false;
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const Key key{shape,
                strokeWidth,
                {box.x, box.y, box.width, box.height},
                {ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0}};
  // A key that is no number would never be found again, nor dropped.
  for (double v : key.box)
    if (!std::isfinite(v)) return false;
  for (double v : key.ctm)
    if (!std::isfinite(v)) return false;
  if (!std::isfinite(strokeWidth)) return false;

  auto found = k.index.find(key);
  if (found == k.index.end()) {
    k.remember(key);
    return false;
  }
  k.recent.splice(k.recent.begin(), k.recent, found->second);
  Entry& e = k.recent.front();
  if (e.state == Entry::State::Seen) {
    k.cover(e, ctm, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
    k.keepWithin();
    if (k.recent.empty() || &k.recent.front() != &e) return false;
  }
  if (e.state != Entry::State::Kept) return false;
  if (e.x0 < clip.x0 || e.y0 < clip.y0 || e.x0 + e.width > clip.x1 || e.y0 + e.height > clip.y1 ||
      e.x0 + e.width > cairo_image_surface_get_width(target) ||
      e.y0 + e.height > cairo_image_surface_get_height(target))
    return false;
  k.layDown(target, e, color);
  ++k.laidDown;
  return true;
}

std::uint32_t ShapeMasks::pixel(Color color) {
  return kept_->pixel(color);
}

std::size_t ShapeMasks::size() const {
  return kept_->recent.size();
}

std::size_t ShapeMasks::bytes() const {
  return kept_->bytes;
}

std::size_t ShapeMasks::laidDown() const {
  return kept_->laidDown;
}

}  // namespace platform
