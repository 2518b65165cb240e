// Mathematics in captions as the layout draws it: expressions read left to right inside Persian
// sentences, exactly as with explicit left-to-right isolates, and fractions stacked. Told from
// the layout's own character boxes and from the drawn pixels.

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/font_map.hpp"
#include "platform/render/text_layouts.hpp"
#include "tests/support/row_names.hpp"

namespace platform {
namespace {

constexpr double kSize = 40;

struct Drawn {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool ink(int x, int y) const { return (pixels[y * width + x] & 0xff) < 160; }
  bool operator==(const Drawn&) const = default;
};

// Ink extents along one axis: spans of rows (or columns) with ink, separated by empty ones.
struct Span {
  int first, last;  // inclusive
};

class MathTextTest : public ::testing::Test {
 protected:
  MathTextTest()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 900, 300)),
        cr_(cairo_create(surface_)) {}
  ~MathTextTest() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  PangoLayout* layout(const std::string& text) {
    cairo_identity_matrix(cr_);
    return layouts_.layout(cr_, text, kSize, -1);
  }

  // Where `piece` stands in the layout of `text`: the box of its first character.
  PangoRectangle box(const std::string& text, const std::string& piece) {
    PangoLayout* l = layout(text);
    const std::string shown = pango_layout_get_text(l);
    const std::size_t at = shown.find(piece);
    EXPECT_NE(at, std::string::npos) << piece << " is not shown in " << shown;
    PangoRectangle r{};
    if (at == std::string::npos) return r;
    pango_layout_index_to_pos(l, static_cast<int>(at), &r);
    if (r.width < 0) r.x += r.width, r.width = -r.width;
    return r;
  }

  Drawn draw(PangoLayout* l) {
    cairo_identity_matrix(cr_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, 20, 20);
    pango_cairo_show_layout(cr_, l);
    cairo_surface_flush(surface_);
    Drawn d;
    d.width = cairo_image_surface_get_width(surface_);
    d.height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    for (int y = 0; y < d.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      d.pixels.insert(d.pixels.end(), row, row + d.width);
    }
    return d;
  }
  Drawn draw(const std::string& text) { return draw(layout(text)); }

  // The text laid out by the text engine alone, in the face and size the layouts use.
  Drawn drawPlainly(const std::string& text) {
    cairo_identity_matrix(cr_);
    PangoLayout* l = pango_cairo_create_layout(cr_);
    // Persian (U+0600 to U+06FF) in its own face, a fifth larger.
    const bool persian = std::any_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0xd8 && static_cast<unsigned char>(c) <= 0xdb;
    });
    PangoFontDescription* font =
        pango_font_description_from_string(persian ? "Nazli, DejaVu Sans" : "DejaVu Sans");
    pango_font_description_set_absolute_size(font, kSize * (persian ? 1.2 : 1) * PANGO_SCALE);
    pango_layout_set_font_description(l, font);
    pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    Drawn d = draw(l);
    pango_font_description_free(font);
    g_object_unref(l);
    return d;
  }

  // Rows with ink among columns [within.first, within.last].
  static std::vector<Span> rows(const Drawn& d, Span within = {0, 1 << 20}) {
    std::vector<Span> spans;
    for (int y = 0; y < d.height; ++y) {
      bool any = false;
      for (int x = within.first; x <= std::min(within.last, d.width - 1) && !any; ++x)
        any = d.ink(x, y);
      if (!any) continue;
      if (!spans.empty() && spans.back().last == y - 1)
        spans.back().last = y;
      else
        spans.push_back({y, y});
    }
    return spans;
  }
  static std::vector<Span> columnSpans(const Drawn& d) {
    std::vector<Span> spans;
    for (int x = 0; x < d.width; ++x) {
      bool any = false;
      for (int y = 0; y < d.height && !any; ++y) any = d.ink(x, y);
      if (!any) continue;
      if (!spans.empty() && spans.back().last == x - 1)
        spans.back().last = x;
      else
        spans.push_back({x, x});
    }
    return spans;
  }
  // The columns with ink within rows [first, last].
  static Span columns(const Drawn& d, int first, int last) {
    Span s{d.width, -1};
    for (int y = first; y <= last; ++y)
      for (int x = 0; x < d.width; ++x)
        if (d.ink(x, y)) s.first = std::min(s.first, x), s.last = std::max(s.last, x);
    return s;
  }

  FontMap fonts_;
  TextLayouts layouts_{fonts_, {0, 0}};
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

TEST_F(MathTextTest, AnExpressionInAPersianSentenceReadsLeftToRight) {
  struct Written {
    std::string text, first, second, unknown;
  };
  for (const Written& w : {Written{"حاصل را بنویس: ۴ − ۱۸ = ؟", "۴", "۱۸", "؟"},
                           Written{"حاصل را بنویس: 4 - 18 = ?", "4", "18", "؟"}}) {
    SCOPED_TRACE(w.text);
    const PangoRectangle first = box(w.text, w.first), second = box(w.text, w.second);
    const PangoRectangle unknown = box(w.text, w.unknown), minus = box(w.text, "−");
    const PangoRectangle word = box(w.text, "بنویس");
    EXPECT_LE(first.x + first.width, minus.x);
    EXPECT_LE(minus.x + minus.width, second.x);
    EXPECT_LT(second.x + second.width, unknown.x);
    // The sentence before it stands to its right, as Persian reads.
    EXPECT_LT(unknown.x + unknown.width, word.x);
  }
}

// A Persian sentence that begins with mathematics is still read from the right: the expression
// first, on the right, the words after it to its left. Authors' own embeddings change nothing.
TEST_F(MathTextTest, ASentenceThatBeginsWithMathematicsReadsFromTheRight) {
  struct Begun {
    std::string text, first, word;
  };
  for (const Begun& b : {Begun{"۴ + ۵ = ؟ را حساب کن", "۴", "حساب"},
                         Begun{"\u202a۷۵٪\u202c از ۶۰ چند می‌شود؟", "۷۵", "چند"},
                         Begun{"۷۵٪ از ۶۰ چند می‌شود؟", "۷۵", "چند"},
                         Begun{"\u202a۳/۴ + ۱ = ?\u202c را بنویس", "+", "بنویس"}}) {
    SCOPED_TRACE(b.text);
    const PangoRectangle first = box(b.text, b.first), word = box(b.text, b.word);
    EXPECT_LT(word.x + word.width, first.x);
  }
}

// Where the text wraps, the expression stays whole on one line, whatever the width.
TEST_F(MathTextTest, AnExpressionIsNeverBrokenAcrossLines) {
  const std::string text = "حاصل جمع این دو عدد را بنویس: ۱۲۳ + ۴۵۶ + ۷۸۹ = ؟ و بعد بگو";
  int wrapped = 0;
  for (int width = 260; width <= 700; width += 10) {
    SCOPED_TRACE(width);
    cairo_identity_matrix(cr_);
    PangoLayout* l = layouts_.layout(cr_, text, kSize, width * PANGO_SCALE);
    wrapped += pango_layout_get_line_count(l) > 1;
    const std::string shown = pango_layout_get_text(l);
    int firstLine = 0, lastLine = 0;
    pango_layout_index_to_line_x(l, static_cast<int>(shown.find("۱۲۳")), FALSE, &firstLine,
                                 nullptr);
    pango_layout_index_to_line_x(l, static_cast<int>(shown.find("؟")), FALSE, &lastLine, nullptr);
    EXPECT_EQ(firstLine, lastLine);
  }
  EXPECT_GT(wrapped, 10);
}

// Each text as the layouts draw it, against the same text with its runs wrapped in explicit
// isolates (U+2066 ... U+2069) and its signs as they are drawn, laid out by the engine alone.
struct IsolateCase {
  const char* name;
  std::string written, isolated;
};

class IsolatedRunsTest : public MathTextTest, public ::testing::WithParamInterface<IsolateCase> {};

TEST_P(IsolatedRunsTest, DrawnAsWithExplicitIsolates) {
  EXPECT_TRUE(draw(GetParam().written) == drawPlainly(GetParam().isolated));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IsolatedRunsTest,
    ::testing::Values(
        IsolateCase{"persian_digits", "حاصل را بنویس: ۴ − ۱۸ = ؟",
                    "حاصل را بنویس: \u2066۴ − ۱۸ = ؟\u2069"},
        IsolateCase{"ascii_signs", "حاصل را بنویس: 4 - 18 = ?",
                    "حاصل را بنویس: \u20664 − 18 = ؟\u2069"},
        IsolateCase{"parentheses_first", "(۳ + ۴) × ۲ = ؟ را حساب کن",
                    "\u2066(۳ + ۴) × ۲ = ؟\u2069 را حساب کن"},
        IsolateCase{"unknown_first", "□ + ۵ = ۸ است", "\u2066□ + ۵ = ۸\u2069 است"},
        IsolateCase{"negative_degrees", "دما -۵° است", "دما \u2066−۵°\u2069 است"},
        IsolateCase{"decimal_and_percent", "عدد ۲.۵ و ۲۰٪ > ۱۰٪",
                    "عدد ۲٫۵ و \u2066۲۰٪ > ۱۰٪\u2069"},
        IsolateCase{"two_runs", "اگر ۳ × ۴ = ۱۲ باشد، ۱۲ ÷ ۴ چند است?",
                    "اگر \u2066۳ × ۴ = ۱۲\u2069 باشد، \u2066۱۲ ÷ ۴\u2069 چند است؟"},
        // A question mark that ends a sentence, a lone number, a time, a page in parentheses,
        // a hyphen after a number and operators with nothing on one side stay as they are.
        IsolateCase{"sentence_question", "کدام عدد بزرگ‌تر است؟ ۳ یا ۵",
                    "کدام عدد بزرگ‌تر است؟ ۳ یا ۵"},
        IsolateCase{"time_and_page", "ساعت ۱۰:۳۰ (صفحه ۱۲)", "ساعت ۱۰:۳۰ (صفحه ۱۲)"},
        IsolateCase{"hyphen_and_dangling_operators", "شکل ۵-ضلعی = ۵ ضلع +",
                    "شکل ۵-ضلعی = ۵ ضلع +"},
        IsolateCase{"latin_text", "4 - 18 = ?", "4 − 18 = ?"}),
    g6test::byName);

// Fractions drawn in both, so the isolated text goes through the layouts too.
TEST_F(MathTextTest, AMixedNumberInASentenceIsDrawnAsIsolated) {
  EXPECT_TRUE(draw("جواب ۳/۶ + ۵/۶ = ۱ ۱/۳ است") == draw("جواب \u2066۳/۶ + ۵/۶ = ۱ ۱/۳\u2069 است"));
  EXPECT_TRUE(draw("عدد ۲ ۱/۳ را بنویس") == draw("عدد \u2066۲ ۱/۳\u2069 را بنویس"));
}

TEST_F(MathTextTest, AFractionIsItsNumeratorOverABarOverItsDenominator) {
  for (const char* text : {"۳/۴", "3/4", "۱۲/۲۵", "۳/□"}) {
    SCOPED_TRACE(text);
    const Drawn d = draw(text);
    const std::vector<Span> r = rows(d);
    ASSERT_EQ(r.size(), 3u);
    const Span numerator = columns(d, r[0].first, r[0].last);
    const Span bar = columns(d, r[1].first, r[1].last);
    const Span denominator = columns(d, r[2].first, r[2].last);
    // A thin bar, as wide as both, each centred on it.
    EXPECT_LE(r[1].last - r[1].first + 1, kSize / 8);
    EXPECT_LE(bar.first, std::min(numerator.first, denominator.first));
    EXPECT_GE(bar.last, std::max(numerator.last, denominator.last));
    const double middle = (bar.first + bar.last) / 2.0;
    EXPECT_NEAR((numerator.first + numerator.last) / 2.0, middle, 3);
    EXPECT_NEAR((denominator.first + denominator.last) / 2.0, middle, 3);
  }
}

TEST_F(MathTextTest, ADecimalIsNotAFraction) {
  const Drawn decimal = draw("۲٫۵"), fraction = draw("۵/۲");
  EXPECT_FALSE(decimal == fraction);
  EXPECT_EQ(rows(decimal).size(), 1u);
  EXPECT_EQ(rows(fraction).size(), 3u);
  // An ASCII point between digits is drawn as the Persian separator.
  EXPECT_TRUE(draw("۲.۵") == decimal);
  // The unknown may stand for a part (its dot below takes a row of its own).
  EXPECT_TRUE(draw("?/۲۷") == draw("؟/۲۷"));
  EXPECT_EQ(rows(draw("؟/۲۷")).size(), 4u);
  // Dates and fractions with an empty part are not stacked.
  for (const char* inline_ : {"۱۴۰۳/۰۵/۱۲", "۳/", "/۴"}) EXPECT_EQ(rows(draw(inline_)).size(), 1u);
}

// A text of hundreds of fractions is laid out at the cost of a few prompts: the first ones
// stacked, the rest as written.
TEST_F(MathTextTest, FractionsPastTheBoundAreDrawnAsWritten) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "۱/۲ ";
  const std::string shown = pango_layout_get_text(layout(text));
  auto count = [&](const std::string& piece) {
    int n = 0;
    for (std::size_t at = shown.find(piece); at != std::string::npos;
         at = shown.find(piece, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("\ufffc"), 40);
  EXPECT_EQ(count("/"), 260);
}

// Hostile texts are laid out in about the time of any text of their length: unclosed
// parentheses, in which a run is looked for again and again, no more than ten times words.
TEST_F(MathTextTest, UnclosedParenthesesCostNoMoreThanWords) {
  auto time = [&](const std::string& unit) {
    std::string text;
    while (text.size() < 16000) text += unit;
    const auto start = std::chrono::steady_clock::now();
    pango_layout_get_line_count(layout(text));
    return std::chrono::steady_clock::now() - start;
  };
  const auto words = time("abcd efg ");
  for (const char* unit : {"( ", "( 1 + ", "(۱ × "}) {
    SCOPED_TRACE(unit);
    EXPECT_LT(time(unit), 10 * words);
  }
}

TEST_F(MathTextTest, AMixedNumberIsItsWholePartBesideTheFraction) {
  const Drawn mixed = draw("۲ ۱/۳"), fraction = draw("۱/۳");
  const std::vector<Span> f = rows(fraction);
  ASSERT_EQ(f.size(), 3u);
  // No higher or lower than the fraction alone: the whole part stands beside it, on the left.
  const std::vector<Span> m = rows(mixed);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.front().first, f.front().first);
  EXPECT_EQ(m.front().last, f.back().last);
  const std::vector<Span> parts = columnSpans(mixed);
  ASSERT_EQ(parts.size(), 2u);
  const std::vector<Span> right = rows(mixed, parts[1]), left = rows(mixed, parts[0]);
  ASSERT_EQ(right.size(), 3u);
  // The whole part at the height of the bar, reaching neither the numerator's top nor the
  // denominator's bottom.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_GT(left[0].first, right[0].first);
  EXPECT_LT(left[0].last, right[2].last);
  EXPECT_LE(left[0].first, right[1].first);
  EXPECT_GE(left[0].last, right[1].last);
}

TEST_F(MathTextTest, ALineWithAFractionIsTallerAndItsExtentsHoldTheInk) {
  PangoRectangle plainInk, plainLogical, ink, logical;
  pango_layout_get_pixel_extents(layout("3 + 4"), &plainInk, &plainLogical);
  pango_layout_get_pixel_extents(layout("3/4 + 1"), &ink, &logical);
  EXPECT_GT(logical.height, plainLogical.height * 1.3);
  EXPECT_LE(logical.y, ink.y);
  EXPECT_GE(logical.y + logical.height, ink.y + ink.height);
  // What is drawn lies in the ink extents.
  const Drawn d = draw("3/4 + 1");
  const std::vector<Span> r = rows(d);
  ASSERT_FALSE(r.empty());
  EXPECT_GE(r.front().first, 20 + ink.y - 1);
  EXPECT_LE(r.back().last, 20 + ink.y + ink.height + 1);
}

}  // namespace
}  // namespace platform
