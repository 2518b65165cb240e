/*
 * Builds small scenes on a 200 by 120 stage, renders them to a surface in memory and checks the
 * result by the colour of chosen pixels or by the extent of what is not white. The fixture holds
 * the stage and renders on demand, so a frame shows the stage as it stands at that call, and a
 * change is tested by rendering before and after it. Sampled points mostly lie just inside and
 * just outside an expected edge, so an offset of one pixel fails. Text is judged by the amount,
 * place and size of its ink, since exact glyph pixels depend on the font.
 */
#include "platform/render/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include "platform/display/controls.hpp"
#include "tests/support/row_names.hpp"

namespace platform {
namespace {

// Colours are 0xAARRGGBB. These are fully opaque, so a pixel wholly covered by one of them can be
// compared for equality.
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kBlue = 0xff0000ff;
constexpr std::uint32_t kGreen = 0xff00ff00;
// What a ProgressBar is expected to show in the part that is not filled.
constexpr std::uint32_t kTrackGrey = 0xffc8c8c8;

// Both bounds are inclusive, hence the + 1 in the sizes: ink from x 50 to 79 is 30 wide.
struct Ink {
  int count = 0;
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive bounds of the non-white pixels
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The bounds start inverted, so the first non-white pixel sets all four. On a blank 200 wide
// surface they stay so and width() gives -1 - 200 + 1 = -200: check count before trusting a size.
// Anything drawn in pure white does not count as ink.
Ink inkOf(const Surface& s) {
  Ink ink{0, s.width(), s.height(), -1, -1};
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) != kWhite) {
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

class RenderTest : public ::testing::Test {
 protected:
  // Bounds are in the object's own coordinates and the position is in the parent's, so the box
  // lands at their sum when nothing is scaled. A fill of 0 is fully transparent.
  DisplayObject& box(Container& parent, const std::string& name, Rect bounds, Point at,
                     std::uint32_t fill, Shape shape = Shape::Rect) {
    auto* o = parent.make<DisplayObject>(name);
    o->setBounds(bounds);
    o->setPosition(at.x, at.y);
    o->look().shape = shape;
    o->look().fill = Color{fill};
    return *o;
  }
  // Uses a new Renderer for each frame, so nothing is carried over from an earlier one. A failed
  // render is recorded as a test failure and gives null, which is why callers assert the surface
  // before reading pixels.
  std::unique_ptr<Surface> render() {
    auto surface = Renderer().render(stage);
    EXPECT_TRUE(surface.ok()) << surface.error();
    return surface ? std::move(surface.value()) : nullptr;
  }

  // The order matters: the loop takes the clock, the stage takes the loop and screen refers into
  // the stage, and members are initialised in the order they are declared.
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 200, 120};
  Container& screen = stage.screen();
};

// A width of 200.5 is rounded up to 201, so the last half pixel still has a column. The stride is
// in bytes, four to a pixel, and may be larger than the row needs.
TEST_F(RenderTest, SurfaceHasTheStageSizeAndTheBackground) {
  stage.setSize(200.5, 120);
  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width(), 201);
  EXPECT_EQ(s->height(), 120);
  EXPECT_GE(s->stride(), 201 * 4);
  EXPECT_EQ(inkOf(*s).count, 0);
}

TEST_F(RenderTest, FilledRectsSitAtTheirPositionScaledAndStacked) {
  box(screen, "a", {0, 0, 40, 30}, {20, 10}, kRed);
  // Bounds need not start at the origin; the scale applies to the whole local box.
  DisplayObject& b = box(screen, "b", {-5, -5, 10, 10}, {100, 50}, kBlue);
  // Across, -5 * 2 puts the left edge at 100 - 10 = 90 and the 20 pixels end at 109; down, -5 * 3
  // gives 50 - 15 = 35 to 64.
  b.setScale(2, 3);
  auto* group = screen.make<Container>("group");
  group->setPosition(150, 80);
  group->setScale(0.5, 0.5);
  // The group's scale applies to the child's position as well as its size: 150 + 20 * 0.5 = 160
  // and 80 + 20 * 0.5 = 90, and 40 shrinks to 20 pixels.
  box(*group, "c", {0, 0, 40, 40}, {20, 20}, kGreen);
  box(screen, "top", {0, 0, 10, 10}, {50, 20}, kBlue);  // above "a"

  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(20, 10), kRed);
  EXPECT_EQ(s->pixel(59, 39), kRed);
  EXPECT_EQ(s->pixel(60, 39), kWhite);
  EXPECT_EQ(s->pixel(59, 40), kWhite);
  EXPECT_EQ(s->pixel(19, 10), kWhite);
  EXPECT_EQ(s->pixel(55, 25), kBlue);

  EXPECT_EQ(s->pixel(90, 35), kBlue);
  EXPECT_EQ(s->pixel(109, 64), kBlue);
  EXPECT_EQ(s->pixel(110, 50), kWhite);
  EXPECT_EQ(s->pixel(100, 65), kWhite);

  EXPECT_EQ(s->pixel(160, 90), kGreen);
  EXPECT_EQ(s->pixel(179, 109), kGreen);
  EXPECT_EQ(s->pixel(180, 100), kWhite);
  EXPECT_EQ(s->pixel(159, 95), kWhite);
}

// The button held down is drawn darker while the pointer stays on it, a button without a fill
// under a shade; let go or slid off, it looks as before, and nothing else ever changes.
TEST_F(RenderTest, AButtonHeldDownLooksPressed) {
  auto* filled = screen.make<platform::Button>("filled", Rect{0, 0, 60, 40}, "");
  filled->setPosition(10, 10);
  filled->look().shape = Shape::Rect;
  filled->look().fill = Color{kRed};
  auto* clear = screen.make<platform::Button>("clear", Rect{0, 0, 60, 40}, "");
  clear->setPosition(100, 10);
  auto* inside = screen.make<Container>("group");
  inside->setPosition(10, 70);
  box(*inside, "plain", {0, 0, 60, 40}, {0, 0}, kBlue);

  auto before = render();
  // Renders between press and release, so the frame shows the held state, and releases at the same
  // point so that the next call starts with nothing held.
  auto pressedAt = [&](Point p) {
    stage.pointerDown(p);
    auto s = render();
    stage.pointerUp(p);
    return s;
  };
  auto filledDown = pressedAt({40, 30});
  EXPECT_NE(filledDown->pixel(40, 30), kRed);
  // Only the button under the pointer changes; its neighbour keeps its pixels.
  EXPECT_EQ(filledDown->pixel(130, 30), before->pixel(130, 30));
  auto clearDown = pressedAt({130, 30});
  EXPECT_NE(clearDown->pixel(130, 30), before->pixel(130, 30));
  EXPECT_EQ(clearDown->pixel(40, 30), kRed);
  auto plainDown = pressedAt({40, 90});  // no button: no pressed look
  EXPECT_EQ(plainDown->pixel(40, 90), kBlue);
  // A container that asks for it looks pressed too, also held by a child of its own.
  auto* planet = screen.make<Container>("planet");
  planet->setPosition(100, 70);
  planet->setBounds({0, 0, 60, 40});
  planet->look().shape = Shape::Rect;
  planet->look().fill = Color{kBlue};
  planet->look().pressable = true;
  // Covers x 120 to 139 and y 80 to 99 of the stage, leaving (110, 80) as the planet's own blue.
  box(*planet, "name", {20, 10, 20, 20}, {0, 0}, kRed);
  EXPECT_NE(pressedAt({110, 80})->pixel(110, 80), kBlue);
  // The press lands on the child while the pixel read is outside it, so the change must come from
  // the container.
  EXPECT_NE(pressedAt({130, 90})->pixel(110, 80), kBlue);
  EXPECT_EQ(render()->pixel(110, 80), kBlue);

  // Rendered while the pointer is still down, so the normal look comes from leaving the button and
  // not from the release.
  stage.pointerDown({40, 30});
  stage.pointerMove({150, 100});  // slid off the button
  EXPECT_EQ(render()->pixel(40, 30), kRed);
  stage.pointerUp({150, 100});
  auto after = render();
  for (Point p : {Point{40, 30}, Point{130, 30}, Point{40, 90}})
    EXPECT_EQ(after->pixel(p.x, p.y), before->pixel(p.x, p.y));
}

TEST_F(RenderTest, HiddenObjectsAndTheirSubtreesAreNotDrawn) {
  // Shows through at (25, 25) only if the hidden leaf above it is skipped. The child of the hidden
  // group is not hidden itself, so its absence comes from its parent.
  box(screen, "under", {0, 0, 50, 50}, {0, 0}, kBlue);
  box(screen, "hiddenLeaf", {0, 0, 50, 50}, {0, 0}, kRed).hide();
  auto* hiddenGroup = screen.make<Container>("hiddenGroup");
  box(*hiddenGroup, "shownChild", {0, 0, 50, 50}, {100, 0}, kRed);
  hiddenGroup->hide();

  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(25, 25), kBlue);
  EXPECT_EQ(s->pixel(125, 25), kWhite);
}

TEST_F(RenderTest, WindowShiftsChildrenByItsOriginAndClipsThemToItsSize) {
  auto* list = screen.make<Container>("list");
  list->setPosition(50, 20);
  // A child at (x, y) is drawn at the list's position plus (x - 10, y - 5). "first" lands on (50,
  // 20) and "wide" on (60, 30), where it is cut at the window's far edges, x 80 and y 40.
  list->setWindow({10, 5, 30, 20});
  box(*list, "first", {0, 0, 10, 10}, {10, 5}, kRed);     // at the window's origin
  box(*list, "wide", {0, 0, 200, 200}, {20, 15}, kBlue);  // runs past the window
  box(*list, "before", {0, 0, 10, 5}, {0, 0}, kGreen);    // wholly left of and above it

  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(50, 20), kRed);
  EXPECT_EQ(s->pixel(59, 29), kRed);
  EXPECT_EQ(s->pixel(60, 30), kBlue);
  EXPECT_EQ(s->pixel(79, 39), kBlue);
  EXPECT_EQ(s->pixel(80, 39), kWhite);
  EXPECT_EQ(s->pixel(79, 40), kWhite);
  // Unclipped, "before" would cover x 40 to 49 and y 15 to 19, so this pixel would be green.
  EXPECT_EQ(s->pixel(45, 17), kWhite);
  EXPECT_EQ(inkOf(*s).width(), 30);
  EXPECT_EQ(inkOf(*s).height(), 20);
}

TEST_F(RenderTest, ZeroScaleDrawsNothingAndSparesTheRestOfTheFrame) {
  box(screen, "flat", {0, 0, 50, 50}, {0, 0}, kRed).setScale(0, 1);
  // NaN compares unequal to everything, zero included, so a test for a zero scale alone does not
  // catch it.
  box(screen, "nan", {0, 0, 50, 50}, {0, 0}, kRed)
      .setScale(std::numeric_limits<double>::quiet_NaN(), 1);
  // Drawn last, so it shows that the two unusable scales before it do not stop the objects that
  // follow.
  box(screen, "after", {0, 0, 10, 10}, {100, 100}, kBlue);
  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(25, 25), kWhite);
  EXPECT_EQ(s->pixel(105, 105), kBlue);
}

TEST_F(RenderTest, ShapesFollowTheirOutline) {
  box(screen, "round", {0, 0, 60, 40}, {10, 10}, kRed, Shape::RoundRect);
  box(screen, "oval", {0, 0, 60, 40}, {100, 10}, kBlue, Shape::Ellipse);
  // The fill is transparent, so only the stroke set below can leave colour.
  DisplayObject& framed = box(screen, "framed", {0, 0, 40, 40}, {10, 70}, 0);
  framed.look().stroke = Color{kGreen};
  framed.look().strokeWidth = 4;
  box(screen, "none", {0, 0, 40, 40}, {100, 70}, kRed, Shape::None);

  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(10, 10), kWhite);  // cut corner
  EXPECT_EQ(s->pixel(40, 30), kRed);
  // Halfway down the left edge, where the rounding of the corners does not reach.
  EXPECT_EQ(s->pixel(10, 30), kRed);
  EXPECT_EQ(s->pixel(101, 11), kWhite);
  EXPECT_EQ(s->pixel(130, 30), kBlue);
  // One pixel in from the corner of the oval's bounds, which a plain rectangle would have filled.
  EXPECT_EQ(s->pixel(158, 48), kWhite);
  EXPECT_EQ(s->pixel(10, 90), kGreen);
  EXPECT_EQ(s->pixel(30, 90), kWhite);  // a stroke alone leaves the inside empty
  // Shape::None draws no box even though a fill is set.
  EXPECT_EQ(s->pixel(120, 90), kWhite);
}

struct ProgressCase {
  const char* name;
  double fraction;
  TransferProgress transfer;  // used when `bound`
  bool bound;
  // In pixels; the bar is 100 wide, so it equals the expected percentage.
  int filledWidth;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgressTest : public RenderTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, FillsTheTrackByTheFraction) {
  const ProgressCase& c = GetParam();
  auto* bar = screen.make<ProgressBar>("bar", Rect{0, 0, 100, 10});
  bar->setPosition(50, 50);
  bar->look().fill = Color{kGreen};
  // Set for bound bars too, to show that a bound transfer takes precedence: with 0.9 here and 25
  // of 100 bound, 25 columns are filled.
  bar->setFraction(c.fraction);
  auto transfer = std::make_shared<TransferProgress>(c.transfer);
  if (c.bound) bar->bind(transfer);

  auto s = render();
  ASSERT_TRUE(s);
  for (int x = 50; x < 150; ++x) {
    std::uint32_t expected = x - 50 < c.filledWidth ? kGreen : kTrackGrey;
    // Reads a row in the middle of the bar's height. An assertion, so a wrong width stops at its
    // first bad column instead of reporting up to a hundred.
    ASSERT_EQ(s->pixel(x, 55), expected) << "at x " << x;
  }
  EXPECT_EQ(s->pixel(150, 55), kWhite);
}

// Fractions outside 0 to 1 are clamped and NaN counts as empty. A bound transfer with a total of 0
// has no known fraction and shows an empty bar, rather than dividing by zero or falling back to
// 0.9.
INSTANTIATE_TEST_SUITE_P(
    Fractions, ProgressTest,
    ::testing::Values(ProgressCase{"half", 0.5, {}, false, 50},
                      ProgressCase{"empty", 0, {}, false, 0},
                      ProgressCase{"full", 1, {}, false, 100},
                      ProgressCase{"over", 1.7, {}, false, 100},
                      ProgressCase{"negative", -0.3, {}, false, 0},
                      ProgressCase{"nan", std::numeric_limits<double>::quiet_NaN(), {}, false, 0},
                      ProgressCase{"boundQuarter", 0.9, {25, 100}, true, 25},
                      ProgressCase{"boundUnknownTotal", 0.9, {40, 0}, true, 0}),
    g6test::byName);

TEST_F(RenderTest, ClipShowsItsCurrentStateFillFallingBackToItsLook) {
  auto makeClip = [&](const std::string& name, std::vector<Clip::StateLook> states, double x) {
    auto* clip = screen.make<Clip>(name, Rect{0, 0, 40, 40}, std::move(states));
    clip->setPosition(x, 10);
    clip->look().shape = Shape::Rect;
    clip->look().fill = Color{kGreen};
    return clip;
  };
  // States count from 1, so 2 picks the blue entry; the clip made next is left in its initial
  // state and shows the first.
  makeClip("second", {{"", Color{kRed}}, {"", Color{kBlue}}}, 10)->setState(2);
  makeClip("first", {{"", Color{kRed}}, {"", Color{kBlue}}}, 60);
  // Both a state with a transparent fill and a clip with no states at all fall back to the green
  // of the look.
  makeClip("unfilled", {{"", Color{}}}, 110);
  makeClip("stateless", {}, 150);

  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(30, 30), kBlue);
  EXPECT_EQ(s->pixel(80, 30), kRed);
  EXPECT_EQ(s->pixel(130, 30), kGreen);
  EXPECT_EQ(s->pixel(170, 30), kGreen);
}

TEST_F(RenderTest, ClipCaptionFollowsItsState) {
  // The first state has no caption of its own, so the look's caption is drawn for it; the second
  // state's "OK" replaces that caption.
  auto* clip = screen.make<Clip>("mark", Rect{0, 0, 100, 100},
                                 std::vector<Clip::StateLook>{{"", Color{}}, {"OK", Color{}}});
  clip->look().caption = "fallback caption";
  clip->look().fontSize = 14;
  auto s1 = render();
  clip->setState(2);
  auto s2 = render();
  ASSERT_TRUE(s1 && s2);
  // The short state caption makes less ink than the longer fallback.
  EXPECT_GT(inkOf(*s1).count, inkOf(*s2).count);
  EXPECT_GT(inkOf(*s2).count, 0);
}

TEST_F(RenderTest, PictureIsDrawnAtItsOwnSize) {
  auto image = std::make_shared<Image>();
  image->width = 3;
  image->height = 2;
  // Premultiplied: the last pixel is red at half opacity.
  image->pixels = {kRed, kGreen, kBlue, kBlue, kGreen, 0x80800000};
  // Pixels run row by row, so (x, y) in the picture is entry y * 3 + x, and the half transparent
  // one, entry 5, lands at (12, 21).
  auto* picture = screen.make<Picture>("pic", image);
  picture->setPosition(10, 20);
  auto broken = std::make_shared<Image>(Image{50, 50, {kRed}});  // fewer pixels than its size
  screen.make<Picture>("broken", broken)->setPosition(100, 20);

  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pixel(10, 20), kRed);
  EXPECT_EQ(s->pixel(11, 20), kGreen);
  EXPECT_EQ(s->pixel(12, 20), kBlue);
  EXPECT_EQ(s->pixel(10, 21), kBlue);
  // Alpha is 0x80, so 127/255 of the white remains: red is 128 + 127 = 255, while green and blue
  // are 0 + 127 = 0x7f.
  EXPECT_EQ(s->pixel(12, 21), 0xffff7f7fu);  // over the white background
  EXPECT_EQ(s->pixel(13, 20), kWhite);
  EXPECT_EQ(s->pixel(10, 22), kWhite);
  // A picture whose pixel list is shorter than its size says is left out whole; even its one red
  // pixel is not drawn.
  EXPECT_EQ(s->pixel(100, 20), kWhite);
}

class TextTest : public RenderTest {
 protected:
  // With the default bounds the box covers x 10 to 190 and y 10 to 110, so its centre is (100,
  // 60).
  TextField& field(const std::string& text, Rect bounds = {0, 0, 180, 100}, double size = 20) {
    auto* f = screen.make<TextField>("field", bounds, text);
    f->setPosition(10, 10);
    f->look().fontSize = size;
    f->look().textColor = Color{0xff000000};
    return *f;
  }
};

TEST_F(TextTest, TextIsCentredInItsBox) {
  field("Hello");
  auto s = render();
  ASSERT_TRUE(s);
  Ink ink = inkOf(*s);
  ASSERT_GT(ink.count, 0);
  // The tolerances allow for glyphs whose ink is not symmetrical within their advance and line
  // height.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60, 4);
  // At size 20, ink lower than 25 pixels means the text stayed on one line.
  EXPECT_LT(ink.height(), 25);
}

TEST_F(TextTest, LongTextWrapsWithinTheBoxWidth) {
  field("one two three four five six seven eight nine ten", {0, 0, 100, 100}, 14);
  auto s = render();
  ASSERT_TRUE(s);
  Ink ink = inkOf(*s);
  EXPECT_GE(ink.left, 10);
  // The box ends at x 110, so the limit leaves one pixel for a smoothed edge.
  EXPECT_LE(ink.right, 110);
  EXPECT_GT(ink.height(), 40);  // several lines
}

TEST_F(TextTest, EveryKindOfTextLeavesInk) {
  for (const char* text : {
           "!SvÃº toTwj nj SºoT¹ÄH",  // a message text drawn as it stands
           "سلام دانش‌آموز",
           "broken \xff\xfe bytes",
       }) {
    SCOPED_TRACE(text);
    TextField& f = field(text);
    auto s = render();
    ASSERT_TRUE(s);
    EXPECT_GT(inkOf(*s).count, 50);
    // Removes the field before the next round, so that the next count holds the ink of one text
    // only.
    stage.discard(f);
    stage.collect();
  }
}

TEST_F(TextTest, EmptyTextAndTransparentColourLeaveNoInk) {
  field("");
  field("invisible").look().textColor = Color{};
  auto s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(inkOf(*s).count, 0);
}

TEST_F(TextTest, PersianLettersAreJoined) {
  // A zero-width non-joiner only changes the picture when the letters are shaped.
  TextField& f = field("سلام");
  auto joined = render();
  f.setText("س\u200cل\u200cا\u200cم");
  auto apart = render();
  ASSERT_TRUE(joined && apart);
  Ink a = inkOf(*joined), b = inkOf(*apart);
  // Letters kept apart take their wider separate forms. Without shaping both pictures would be
  // equally wide and this would fail.
  EXPECT_LT(a.width(), b.width());
}

// The app keeps some texts in a form of its own; the stage's mapping decides what is drawn.
TEST_F(TextTest, AStoredTextIsDrawnAsTheStageShowsIt) {
  TextField& f = field("سلام");
  auto direct = render();
  f.setText("stored");
  // Returns a view of a literal or of its own argument, so the result does not point at a
  // temporary.
  stage.setTextShown([](std::string_view stored) -> std::string_view {
    return stored == "stored" ? "سلام" : stored;
  });
  auto mapped = render();
  // The mapping acts on drawing only; the field keeps the text it was given.
  EXPECT_EQ(f.text(), "stored");
  ASSERT_TRUE(direct && mapped);
  for (int y = 0; y < direct->height(); ++y)
    for (int x = 0; x < direct->width(); ++x)
      ASSERT_EQ(direct->pixel(x, y), mapped->pixel(x, y)) << x << "," << y;
}

TEST_F(TextTest, ButtonCaptionIsDrawnInItsTextColour) {
  auto* b = screen.make<Button>("ok", Rect{0, 0, 120, 50}, "OK");
  b->setPosition(40, 30);
  b->look().fill = Color{kBlue};
  b->look().textColor = Color{kWhite};
  b->look().fontSize = 30;
  auto s = render();
  ASSERT_TRUE(s);
  int white = 0;
  for (int y = 30; y < 80; ++y)
    for (int x = 40; x < 160; ++x) white += s->pixel(x, y) == kWhite;
  // Corners of the round rect show the background; the caption adds far more.
  EXPECT_GT(white, 100);
  // Ten pixels in from the corner: past the rounding and clear of the centred caption.
  EXPECT_EQ(s->pixel(50, 40), kBlue);
}

TEST_F(RenderTest, WritePngWritesTheStageThatReadsBackAtItsSize) {
  box(screen, "a", {0, 0, 40, 30}, {20, 10}, kRed);
  auto* title = screen.make<TextField>("title", Rect{0, 0, 200, 40}, "grade6 — سلام");
  title->setPosition(0, 60);
  auto* bar = screen.make<ProgressBar>("bar", Rect{0, 0, 160, 10});
  bar->setPosition(20, 100);
  bar->setFraction(0.4);

  std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "render-sample.png";
  // Takes the stage itself and draws it, so no earlier render is needed.
  ASSERT_TRUE(writePng(stage, file).ok());
  auto back = Surface::readPng(file);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value()->width(), 200);
  EXPECT_EQ(back.value()->height(), 120);
  EXPECT_EQ(back.value()->pixel(30, 20), kRed);
  EXPECT_EQ(back.value()->pixel(5, 5), kWhite);
}

TEST_F(RenderTest, WritePngIntoAMissingFolderFails) {
  std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "no-such-folder-g6" / "shot.png";
  Status status = writePng(stage, file);
  ASSERT_FALSE(status.ok());
  // The error names the path, so a failed write can be traced to its file.
  EXPECT_NE(status.error().find(file.string()), std::string::npos) << status.error();
  EXPECT_FALSE(Surface::readPng(file).ok());
}

TEST_F(RenderTest, UndrawableStageSizeIsAnError) {
  // Calls the Renderer directly because the fixture's render() would record the expected error as
  // a failure. Both a size too large for a surface and a negative one come back as an error
  // result.
  stage.setSize(1e9, 100);
  EXPECT_FALSE(Renderer().render(stage).ok());
  stage.setSize(-3, 100);
  EXPECT_FALSE(Renderer().render(stage).ok());
}

}  // namespace
}  // namespace platform
