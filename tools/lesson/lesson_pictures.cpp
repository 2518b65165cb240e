#include "tools/lesson/lesson_pictures.hpp"

#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/picture/picture_header.hpp"
#include "platform/picture/picture_loader.hpp"
#include "platform/storage/storage.hpp"
#include "tools/lesson/lesson_numbers.hpp"
#include "tools/make-content/canvas.hpp"

namespace grade6::lesson {

namespace {

namespace fs = std::filesystem;
using platform::Error;
using tools::Canvas;
using tools::Pt;
using tools::Rgb;

constexpr Rgb kPaper{1, 1, 1};
constexpr Rgb kInk{0.20, 0.35, 0.75};
constexpr Rgb kLight{0.85, 0.90, 1};
constexpr Rgb kLine{0.15, 0.15, 0.25};
constexpr Rgb kMark{0.85, 0.25, 0.20};
constexpr Rgb kSlices[] = {{0.20, 0.35, 0.75}, {0.90, 0.55, 0.15}, {0.30, 0.65, 0.35},
                           {0.80, 0.30, 0.45}, {0.55, 0.40, 0.75}, {0.95, 0.80, 0.20}};

// Bounds that keep a drawn picture readable: beyond them the texts would overlap.
constexpr int kMaxLineSpan = 20;
constexpr int kMaxFractions = 4;
constexpr int kMaxParts = 12;
constexpr int kMaxGridSide = 10;
constexpr int kMaxChartEntries = 6;
constexpr int kMaxMeasure = 1000;

std::vector<std::string> words(std::string_view value) {
  std::istringstream in{std::string(value)};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

struct Fraction {
  int top = 0, bottom = 1;
};

std::optional<Fraction> fractionOf(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto a = wholeNumber(text.substr(0, slash)), b = wholeNumber(text.substr(slash + 1));
  if (!a || !b || *a < 0 || *b < 1 || *b > kMaxParts || *a > *b) return std::nullopt;
  return Fraction{static_cast<int>(*a), static_cast<int>(*b)};
}

// A positive measure: a whole number or a decimal, at most kMaxMeasure.
std::optional<double> measureOf(std::string_view text) {
  const auto typed = keypadAnswer(text);
  if (!typed || typed->find('/') != std::string::npos || typed->starts_with('-'))
    return std::nullopt;
  const double v = std::stod(*typed);
  if (!(v > 0) || v > kMaxMeasure) return std::nullopt;
  return v;
}

struct Point {
  std::string name;
  int x = 0, y = 0;
};

// "A(2,3)".
std::optional<Point> pointOf(std::string_view text, int width, int height) {
  const auto open = text.find('('), comma = text.find(','), close = text.find(')');
  if (open == 0 || open == std::string_view::npos || comma == std::string_view::npos ||
      close != text.size() - 1 || !(open < comma && comma < close))
    return std::nullopt;
  const auto x = wholeNumber(text.substr(open + 1, comma - open - 1));
  const auto y = wholeNumber(text.substr(comma + 1, close - comma - 1));
  if (!x || !y || *x < 0 || *y < 0 || *x > width || *y > height) return std::nullopt;
  return Point{std::string(text.substr(0, open)), static_cast<int>(*x), static_cast<int>(*y)};
}

struct Entry {
  std::string label;
  double value = 0;
};

std::optional<Entry> entryOf(std::string_view text) {
  const auto equals = text.rfind('=');
  if (equals == 0 || equals == std::string_view::npos) return std::nullopt;
  const auto typed = keypadAnswer(text.substr(equals + 1));
  if (!typed || typed->find('/') != std::string::npos || typed->starts_with('-'))
    return std::nullopt;
  const double v = std::stod(*typed);
  if (v > kMaxMeasure) return std::nullopt;
  return Entry{std::string(text.substr(0, equals)), v};
}

const char* const kShapes[] = {"rectangle", "square",   "triangle",     "circle",
                               "cube",      "box",      "parallelogram"};

int measuresOf(std::string_view shape) {
  if (shape == "square" || shape == "circle" || shape == "cube") return 1;
  if (shape == "box") return 3;
  return 2;
}

std::string number(double v) {
  std::ostringstream out;
  out << v;
  return persianDigits(out.str());
}

}  // namespace

std::string persianDigits(std::string_view ascii) {
  static const char* const kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string out;
  for (char c : ascii) {
    if (c >= '0' && c <= '9')
      out += kDigits[c - '0'];
    else if (c == '.')
      out += "٫";
    else if (c == '-')
      out += "−";
    else
      out += c;
  }
  return out;
}

std::optional<std::string> pictureError(std::string_view value) {
  const auto w = words(value);
  if (w.empty()) return "the picture is empty";
  const std::string& kind = w[0];
  const std::size_t n = w.size();
  if (kind == "number-line") {
    if (n < 3) return "number-line needs FROM and TO: number-line -5 5";
    const auto from = wholeNumber(w[1]), to = wholeNumber(w[2]);
    if (!from || !to) return "number-line: FROM and TO must be whole numbers";
    if (*from >= *to || *to - *from > kMaxLineSpan)
      return "number-line: TO must be above FROM, by at most " + std::to_string(kMaxLineSpan);
    if (n > 3 && w[3] != "mark") return "number-line: after FROM and TO comes \"mark N ...\"";
    if (n == 4) return "number-line: \"mark\" needs at least one number";
    for (std::size_t i = 4; i < n; ++i) {
      const auto m = wholeNumber(w[i]);
      if (!m || *m < *from || *m > *to)
        return "number-line: the mark \"" + w[i] + "\" is no whole number from FROM to TO";
    }
    return std::nullopt;
  }
  if (kind == "fraction-bars" || kind == "fraction-circles") {
    if (n < 2 || n - 1 > kMaxFractions)
      return kind + " needs 1 to " + std::to_string(kMaxFractions) + " fractions A/B";
    for (std::size_t i = 1; i < n; ++i)
      if (!fractionOf(w[i]))
        return kind + ": \"" + w[i] + "\" is no fraction A/B with A from 0 to B and B from 1 to " +
               std::to_string(kMaxParts);
    return std::nullopt;
  }
  if (kind == "grid") {
    if (n < 3) return "grid needs W and H: grid 6 5 A(2,3)";
    const auto gw = wholeNumber(w[1]), gh = wholeNumber(w[2]);
    if (!gw || !gh || *gw < 1 || *gh < 1 || *gw > kMaxGridSide || *gh > kMaxGridSide)
      return "grid: W and H must be whole numbers from 1 to " + std::to_string(kMaxGridSide);
    for (std::size_t i = 3; i < n; ++i)
      if (!pointOf(w[i], static_cast<int>(*gw), static_cast<int>(*gh)))
        return "grid: \"" + w[i] + "\" is no point NAME(X,Y) on the grid";
    return std::nullopt;
  }
  if (kind == "shape") {
    if (n < 2) return "shape needs a kind: shape rectangle 5 3";
    bool known = false;
    for (const char* s : kShapes) known = known || w[1] == s;
    if (!known)
      return "shape: \"" + w[1] +
             "\" is not one of rectangle, square, triangle, circle, cube, box, parallelogram";
    // A shape without its measures is a shape to name, as a match question shows it.
    if (n == 2) return std::nullopt;
    if (static_cast<int>(n) - 2 != measuresOf(w[1]))
      return "shape " + w[1] + " takes " + std::to_string(measuresOf(w[1])) + " measures";
    for (std::size_t i = 2; i < n; ++i)
      if (!measureOf(w[i]))
        return "shape: the measure \"" + w[i] + "\" is no number above 0 and at most " +
               std::to_string(kMaxMeasure);
    return std::nullopt;
  }
  if (kind == "angle") {
    const auto degrees = n == 2 ? wholeNumber(w[1]) : std::nullopt;
    if (!degrees || *degrees < 1 || *degrees > 180)
      return "angle takes one whole number of degrees from 1 to 180: angle 60";
    return std::nullopt;
  }
  if (kind == "bars" || kind == "pie") {
    if (n < 3 || n - 1 > kMaxChartEntries)
      return kind + " needs 2 to " + std::to_string(kMaxChartEntries) + " entries LABEL=N";
    double total = 0;
    for (std::size_t i = 1; i < n; ++i) {
      const auto e = entryOf(w[i]);
      if (!e) return kind + ": \"" + w[i] + "\" is no entry LABEL=N with N from 0 to 1000";
      total += e->value;
    }
    if (!(total > 0)) return kind + ": the entries add up to 0";
    return std::nullopt;
  }
  if (kind == "file") {
    if (n != 2) return "file takes one name: file NAME.png";
    const std::string& name = w[1];
    if (!(name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg")))
      return "file: \"" + name + "\" must end in .png, .jpg or .jpeg";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.starts_with('.'))
      return "file: \"" + name + "\" must be a name in the lesson's pictures folder";
    return std::nullopt;
  }
  return "\"" + kind +
         "\" is no picture: number-line, fraction-bars, fraction-circles, grid, shape, angle, "
         "bars, pie or file";
}

namespace {

void text(DrawnPicture& out, double x, double y, std::string t) {
  out.texts.push_back({x, y, std::move(t)});
}

void numberLine(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  const int from = static_cast<int>(*wholeNumber(w[1])), to = static_cast<int>(*wholeNumber(w[2]));
  const double left = 0.07 * out.width, right = 0.93 * out.width, y = 0.45 * out.height;
  const double step = (right - left) / (to - from);
  c.line({left - 8, y}, {right + 8, y}, 4, kLine);
  // Every tick is drawn; the numbers under them as often as they fit side by side (a digit of
  // the app's text is about 16 pixels wide here), and always the ends and the marked points,
  // which are also named above the line.
  const int digits = static_cast<int>(std::max(std::to_string(from).size(), std::to_string(to).size()));
  int every = 1;
  for (int e : {1, 2, 5, 10}) {
    every = e;
    if (e * step >= 16.0 * digits + 14) break;
  }
  std::vector<int> marks;
  for (std::size_t i = 4; i < w.size(); ++i) marks.push_back(static_cast<int>(*wholeNumber(w[i])));
  for (int k = from; k <= to; ++k) {
    const double x = left + (k - from) * step;
    c.line({x, y - 12}, {x, y + 12}, 3, kLine);
    if (k == from || k == to || (k % every == 0 && to - k >= every && k - from >= every / 2.0))
      text(out, x, y + 40, persianDigits(std::to_string(k)));
  }
  for (int m : marks) {
    const double x = left + (m - from) * step;
    c.disc({x, y}, 10, kMark);
    text(out, x, y - 42, persianDigits(std::to_string(m)));
  }
}

void fractionBars(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  const int count = static_cast<int>(w.size()) - 1;
  const double rowHeight = static_cast<double>(out.height) / count;
  const double left = 0.05 * out.width, right = 0.75 * out.width;
  for (int i = 0; i < count; ++i) {
    const Fraction f = *fractionOf(w[i + 1]);
    const double top = i * rowHeight + rowHeight * 0.2, bottom = top + rowHeight * 0.6;
    const double part = (right - left) / f.bottom;
    // Shaded from the right, where a Persian reader starts.
    for (int k = 0; k < f.bottom; ++k) {
      const double r = right - k * part, l = r - part;
      c.polygon({{l, top}, {r, top}, {r, bottom}, {l, bottom}}, k < f.top ? kInk : kLight);
      c.line({l, top}, {l, bottom}, 3, kLine);
    }
    c.line({left, top}, {right, top}, 3, kLine);
    c.line({left, bottom}, {right, bottom}, 3, kLine);
    c.line({right, top}, {right, bottom}, 3, kLine);
    text(out, 0.87 * out.width, (top + bottom) / 2, persianDigits(w[i + 1]));
  }
}

void fractionCircles(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  const int count = static_cast<int>(w.size()) - 1;
  const double cellWidth = static_cast<double>(out.width) / count;
  const double radius = std::min(cellWidth * 0.4, out.height * 0.32);
  for (int i = 0; i < count; ++i) {
    const Fraction f = *fractionOf(w[i + 1]);
    // The first circle rightmost.
    const Pt centre{out.width - (i + 0.5) * cellWidth, out.height * 0.42};
    const double part = 2 * std::numbers::pi / f.bottom;
    c.disc(centre, radius, kLight);
    c.fill(
        [&](Pt p) {
          const double r = std::hypot(p.x - centre.x, p.y - centre.y);
          double a = std::atan2(p.x - centre.x, centre.y - p.y);  // clockwise from the top
          if (a < 0) a += 2 * std::numbers::pi;
          return r <= radius && a < part * f.top;
        },
        kInk);
    for (int k = 0; k < f.bottom && f.bottom > 1; ++k) {
      const double a = k * part;
      c.line(centre, {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)}, 3, kLine);
    }
    c.fill(
        [&](Pt p) {
          const double r = std::hypot(p.x - centre.x, p.y - centre.y);
          return r <= radius + 1.5 && r >= radius - 1.5;
        },
        kLine);
    text(out, centre.x, centre.y + radius + 30, persianDigits(w[i + 1]));
  }
}

void grid(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  const int gw = static_cast<int>(*wholeNumber(w[1])), gh = static_cast<int>(*wholeNumber(w[2]));
  const double cell = std::min((out.width - 60.0) / gw, (out.height - 60.0) / gh);
  const double left = 40, bottom = out.height - 36.0;
  for (int x = 0; x <= gw; ++x)
    c.line({left + x * cell, bottom}, {left + x * cell, bottom - gh * cell}, x ? 1.5 : 3.5,
           x ? kLight : kLine);
  for (int y = 0; y <= gh; ++y)
    c.line({left, bottom - y * cell}, {left + gw * cell, bottom - y * cell}, y ? 1.5 : 3.5,
           y ? kLight : kLine);
  for (int x = 0; x <= gw; ++x)
    text(out, left + x * cell, bottom + 20, persianDigits(std::to_string(x)));
  for (int y = 1; y <= gh; ++y)
    text(out, left - 20, bottom - y * cell, persianDigits(std::to_string(y)));
  for (std::size_t i = 3; i < w.size(); ++i) {
    const Point p = *pointOf(w[i], gw, gh);
    const Pt at{left + p.x * cell, bottom - p.y * cell};
    c.disc(at, 7, kMark);
    text(out, at.x + 16, at.y - 16, p.name);
  }
}

void shape(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  const std::string& kind = w[1];
  std::vector<double> m;
  for (std::size_t i = 2; i < w.size(); ++i) m.push_back(*measureOf(w[i]));
  const bool labelled = !m.empty();
  const double W = out.width, H = out.height;
  const double cx = W / 2, cy = H / 2;
  const double room = labelled ? 0.62 : 0.8;
  // Proportions follow the measures, within bounds that keep a thin shape visible.
  auto ratio = [](double a, double b) { return std::clamp(a / b, 0.35, 2.8); };
  if (kind == "rectangle" || kind == "square" || kind == "parallelogram") {
    const double r = kind == "square" ? 1 : labelled ? ratio(m[0], m[1]) : (kind == "rectangle" ? 1.8 : 1.6);
    double h = H * room, wd = h * r;
    if (wd > W * room) wd = W * room, h = wd / r;
    const double slant = kind == "parallelogram" ? h * 0.4 : 0;
    const double l = cx - wd / 2 - slant / 2, t = cy - h / 2;
    c.polygon({{l + slant, t}, {l + slant + wd, t}, {l + wd, t + h}, {l, t + h}}, kInk);
    if (kind == "parallelogram")
      c.line({l + slant, t}, {l + slant, t + h}, 2.5, kLine);
    if (labelled) {
      text(out, cx - slant / 2, t + h + 26, number(m[0]));
      if (kind == "square")
        text(out, l + slant + wd + 26, cy, number(m[0]));
      else if (kind == "rectangle")
        text(out, l + wd + 26, cy, number(m[1]));
      else
        text(out, l + slant + 20, cy, number(m[1]));
    }
  } else if (kind == "triangle") {
    const double r = labelled ? ratio(m[0], m[1]) : 1.15;
    double h = H * room, wd = h * r;
    if (wd > W * room) wd = W * room, h = wd / r;
    const double l = cx - wd / 2, t = cy - h / 2, apex = l + wd * 0.4;
    c.polygon({{apex, t}, {l + wd, t + h}, {l, t + h}}, kInk);
    if (labelled) {
      c.line({apex, t}, {apex, t + h}, 2.5, kMark);
      text(out, cx, t + h + 26, number(m[0]));
      text(out, apex - 22, cy + 10, number(m[1]));
    }
  } else if (kind == "circle") {
    const double radius = std::min(W, H) * room / 2;
    c.disc({cx, cy}, radius, kInk);
    if (labelled) {
      c.line({cx, cy}, {cx + radius, cy}, 3, kPaper);
      text(out, cx + radius / 2, cy - 18, number(m[0]));
    }
  } else {
    // A cube or a box, drawn as a cuboid seen from above and the front.
    const double a = labelled ? m[0] : 1, b = labelled ? (kind == "box" ? m[1] : m[0]) : 1,
                 d = labelled ? (kind == "box" ? m[2] : m[0]) : 1;
    const double scale = std::min(W * room / (a + 0.5 * b), H * room / (d + 0.5 * b));
    const double fw = a * scale, fh = d * scale, depth = 0.5 * b * scale;
    const double l = cx - (fw + depth) / 2, t = cy - (fh - depth) / 2;
    c.polygon({{l, t}, {l + fw, t}, {l + fw, t + fh}, {l, t + fh}}, kInk);
    c.polygon({{l, t}, {l + depth, t - depth}, {l + fw + depth, t - depth}, {l + fw, t}},
              {0.45, 0.58, 0.88});
    c.polygon({{l + fw, t}, {l + fw + depth, t - depth}, {l + fw + depth, t + fh - depth},
               {l + fw, t + fh}},
              {0.12, 0.24, 0.55});
    if (labelled) {
      text(out, l + fw / 2, t + fh + 26, number(a));
      text(out, l + fw + depth + 28, t + fh - depth / 2 - 10, number(d));
      text(out, l + fw + depth / 2 + 26, t - depth / 2 - 14, number(b));
    }
  }
}

void angle(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  const double degrees = static_cast<double>(*wholeNumber(w[1]));
  const double a = degrees * std::numbers::pi / 180;
  const double arm = std::min(out.width * 0.42, out.height * 0.7);
  // A wide angle opens about the middle so that both arms stay inside.
  const Pt corner{degrees > 90 ? out.width / 2.0 : out.width * 0.25, out.height * 0.8};
  const Pt along{corner.x + arm, corner.y};
  const Pt other{corner.x + arm * std::cos(a), corner.y - arm * std::sin(a)};
  c.fill(
      [&](Pt p) {
        const double r = std::hypot(p.x - corner.x, p.y - corner.y);
        const double t = std::atan2(corner.y - p.y, p.x - corner.x);
        return r < 46 && t >= -1e-9 && t <= a + 1e-9;
      },
      kLight);
  c.line(corner, along, 6, kLine);
  c.line(corner, other, 6, kLine);
  const double mid = a / 2;
  text(out, corner.x + 78 * std::cos(mid), corner.y - 78 * std::sin(mid),
       persianDigits(w[1]) + "°");
}

void bars(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  std::vector<Entry> entries;
  double top = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    entries.push_back(*entryOf(w[i]));
    top = std::max(top, entries.back().value);
  }
  const int count = static_cast<int>(entries.size());
  const double base = out.height - 40.0, room = out.height - 90.0;
  const double cell = (out.width - 20.0) / count;
  c.line({10, base}, {out.width - 10.0, base}, 3, kLine);
  for (int i = 0; i < count; ++i) {
    // The first bar rightmost.
    const double centre = out.width - 10.0 - (i + 0.5) * cell;
    const double h = top > 0 ? room * entries[i].value / top : 0;
    const double half = cell * 0.3;
    if (h > 0)
      c.polygon({{centre - half, base - h}, {centre + half, base - h}, {centre + half, base},
                 {centre - half, base}},
                kSlices[i % std::size(kSlices)]);
    text(out, centre, base + 20, entries[i].label);
    text(out, centre, base - h - 18, number(entries[i].value));
  }
}

void pie(Canvas& c, DrawnPicture& out, const std::vector<std::string>& w) {
  std::vector<Entry> entries;
  double total = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    entries.push_back(*entryOf(w[i]));
    total += entries.back().value;
  }
  const double radius = std::min(out.width * 0.3, out.height * 0.42);
  const Pt centre{out.width * 0.34, out.height / 2.0};
  double from = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double to = from + 2 * std::numbers::pi * entries[i].value / total;
    c.fill(
        [&](Pt p) {
          const double r = std::hypot(p.x - centre.x, p.y - centre.y);
          double a = std::atan2(p.x - centre.x, centre.y - p.y);
          if (a < 0) a += 2 * std::numbers::pi;
          return r <= radius && a >= from && a < to;
        },
        kSlices[i % std::size(kSlices)]);
    // The legend on the right, one row a slice.
    const double y = out.height * (i + 0.5) / entries.size();
    const double x = out.width * 0.94;
    c.polygon({{x - 14, y - 10}, {x + 6, y - 10}, {x + 6, y + 10}, {x - 14, y + 10}},
              kSlices[i % std::size(kSlices)]);
    text(out, out.width * 0.80, y, entries[i].label + " " + number(entries[i].value));
    from = to;
  }
}

platform::Result<DrawnPicture> filePicture(const std::string& name, const fs::path& folder) {
  const fs::path file = folder / name;
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return Error{"the picture file " + file.string() + " cannot be read"};
  if (size > kMaxPictureFileBytes)
    return Error{"the picture file " + name + " is " + std::to_string(size) + " bytes, past " +
                 std::to_string(kMaxPictureFileBytes)};
  auto bytes = platform::readWholeFile(file);
  if (!bytes) return Error{"the picture file " + name + ": " + bytes.error()};
  auto header = platform::readPictureHeader(*bytes);
  if (!header) return Error{"the picture file " + name + " is no PNG or JPEG: " + header.error()};
  if (header->width > kMaxPictureFileSide || header->height > kMaxPictureFileSide)
    return Error{"the picture file " + name + " is " + std::to_string(header->width) + "x" +
                 std::to_string(header->height) + ", past " +
                 std::to_string(kMaxPictureFileSide) + " a side"};
  const bool png = header->format == platform::PictureFormat::Png;
  if (png != name.ends_with(".png"))
    return Error{"the picture file " + name + " is not of the kind its name says"};
  if (auto decoded = platform::decodePicture(*bytes); !decoded)
    return Error{"the picture file " + name + " does not decode: " + decoded.error()};
  DrawnPicture out;
  out.width = header->width;
  out.height = header->height;
  out.address = std::string(png ? "data:image/png;base64," : "data:image/jpeg;base64,") +
                tools::base64(std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                               bytes->size()));
  return out;
}

}  // namespace

platform::Result<DrawnPicture> drawPicture(std::string_view value, int width, int height,
                                           const fs::path& folder, bool withTexts) {
  if (auto wrong = pictureError(value)) return Error{*wrong};
  const auto w = words(value);
  if (w[0] == "file") return filePicture(w[1], folder);
  DrawnPicture out;
  out.width = width;
  out.height = height;
  Canvas canvas(width, height, kPaper);
  const std::string& kind = w[0];
  if (kind == "number-line")
    numberLine(canvas, out, w);
  else if (kind == "fraction-bars")
    fractionBars(canvas, out, w);
  else if (kind == "fraction-circles")
    fractionCircles(canvas, out, w);
  else if (kind == "grid")
    grid(canvas, out, w);
  else if (kind == "shape")
    shape(canvas, out, w);
  else if (kind == "angle")
    angle(canvas, out, w);
  else if (kind == "bars")
    bars(canvas, out, w);
  else
    pie(canvas, out, w);
  auto png = canvas.png();
  if (!png) return Error{png.error()};
  out.address = std::move(*png);
  if (!withTexts) out.texts.clear();
  return out;
}

}  // namespace grade6::lesson
