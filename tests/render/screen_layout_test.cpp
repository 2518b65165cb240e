// Every labelled screen of the app, laid out as the renderer lays its texts out: each text fits
// its box, nothing a pupil sees sticks out of the stage, and no two controls overlap unless one
// lies wholly on the other (a caption on its tile, a mark over its tile's lower part). A panel
// that holds controls (the pack overlay, the player's panel) is one control to its screen and
// its own layout inside; the message box, which comes over a screen on purpose, is checked on
// its own.

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/message_box.hpp"
#include "art/screens.hpp"
#include "art/art_kit.hpp"
#include "art/subject_art.hpp"
#include "content/catalogue.hpp"
#include "content/lesson_titles.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "lessons/lesson_screens.hpp"
#include "lessons/module_player.hpp"
#include "platform/display/controls.hpp"
#include "platform/render/font_map.hpp"
#include "platform/render/text_layouts.hpp"
#include "tests/app/app_harness.hpp"

namespace grade6 {
namespace {

using platform::Container;
using platform::DisplayObject;
using platform::Rect;

constexpr double kTolerance = 0.5;

struct Placed {
  const DisplayObject* object;
  Rect box;  // on the stage, cut by the windows it shows through
};

Rect globalBox(const DisplayObject& o) {
  const Rect& b = o.bounds();
  platform::Point a = o.localToGlobal({b.x, b.y});
  platform::Point z = o.localToGlobal({b.x + b.width, b.y + b.height});
  Rect box{std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
  // Cut by every window on the way up.
  for (const Container* up = o.parent(); up; up = up->parent()) {
    if (!up->window()) continue;
    const Rect& w = *up->window();
    platform::Point wa = up->localToGlobal({w.x, w.y});
    platform::Point wz = up->localToGlobal({w.x + w.width, w.y + w.height});
    double x0 = std::max(box.x, std::min(wa.x, wz.x)), y0 = std::max(box.y, std::min(wa.y, wz.y));
    double x1 = std::min(box.x + box.width, std::max(wa.x, wz.x));
    double y1 = std::min(box.y + box.height, std::max(wa.y, wz.y));
    box = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
  }
  return box;
}

bool apart(const Rect& a, const Rect& b) {
  return a.x + a.width <= b.x + kTolerance || b.x + b.width <= a.x + kTolerance ||
         a.y + a.height <= b.y + kTolerance || b.y + b.height <= a.y + kTolerance;
}
bool inside(const Rect& in, const Rect& out) {
  return in.x >= out.x - kTolerance && in.y >= out.y - kTolerance &&
         in.x + in.width <= out.x + out.width + kTolerance &&
         in.y + in.height <= out.y + out.height + kTolerance;
}
std::string describe(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
         std::to_string(int(r.width)) + "x" + std::to_string(int(r.height)) + ")";
}

// A panel is drawn as a whole with controls on it; the message box comes over everything.
bool isPanel(const DisplayObject& o) {
  return o.kind() == DisplayObject::Kind::Container && o.look().shape != platform::Shape::None;
}

class ScreenLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tashvigh"));
    ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tizer"));
    app.startToMainMenu();
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cr_ = cairo_create(surface_);
  }
  void TearDown() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  // What the object shows as text, through the app's text mapping.
  std::string shownText(const DisplayObject& o) const {
    std::string stored = o.look().caption;
    if (auto* field = dynamic_cast<const platform::TextField*>(&o)) stored = field->text();
    if (auto* clip = dynamic_cast<const platform::Clip*>(&o); clip && clip->stateCount() > 0)
      if (!clip->currentLook().caption.empty()) stored = clip->currentLook().caption;
    return std::string(stage_->textShown(stored));
  }

  // Lays the text out as the painter does (wrapped at its box's width, centred on its logical
  // extents) and checks that what it paints stays in the box.
  void expectTextFits(const std::string& where, const DisplayObject& o) {
    const std::string text = shownText(o);
    if (text.empty()) return;
    const Rect& box = o.bounds();
    PangoLayout* layout =
        layouts_.layout(cr_, text, o.look().fontSize, static_cast<int>(box.width * PANGO_SCALE));
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double top = (box.height - logical.height) / 2 - logical.y + ink.y;
    const std::string what = where + " " + o.name() + " \"" + text + "\" ";
    EXPECT_GE(top, -kTolerance) << what << "rises above its box by " << -top << " (" << ink.width
                                << " wide, logical " << logical.y << "+" << logical.height
                                << ", ink " << ink.y << "+" << ink.height << ")";
    EXPECT_LE(top + ink.height, box.height + kTolerance)
        << what << "drops below its box by " << top + ink.height - box.height;
    EXPECT_GE(ink.x, -kTolerance) << what << "is too wide: " << ink.width;
    EXPECT_LE(ink.x + ink.width, box.width + kTolerance) << what << "is too wide: " << ink.width;
  }

  // Checks one layer: the panel (or screen) `layer` and what is drawn on it, down to the next
  // panel, which counts as one box here and is checked as a layer of its own.
  void checkLayer(const std::string& where, const Container& layer) {
    std::vector<Placed> placed;
    std::function<void(const DisplayObject&)> visit = [&](const DisplayObject& o) {
      if (!o.visible()) return;
      const bool panel = isPanel(o) && &o != &layer;
      if (o.name() == "msg_box" && &o != &layer) {
        checkLayer(where, static_cast<const Container&>(o));
        return;
      }
      auto* container = dynamic_cast<const Container*>(&o);
      if (!container || panel) {
        Rect box = globalBox(o);
        // Plain shapes that take no taps are decoration (backdrops, a planet's craters); the
        // planets' own test keeps those inside their planet.
        const bool decoration = o.kind() == DisplayObject::Kind::Plain && !o.hitEnabled();
        const bool drawn =
            !decoration && (o.look().shape != platform::Shape::None || !shownText(o).empty() ||
                            o.kind() == DisplayObject::Kind::ProgressBar);
        if (drawn && !box.empty()) {
          if (!shownText(o).empty()) expectTextFits(where, o);
          placed.push_back({&o, box});
        }
      }
      if (panel) {
        checkLayer(where, *container);
        return;
      }
      if (container)
        for (const auto& child : container->children()) visit(*child);
    };
    for (const auto& child : layer.children()) visit(*child);
    const Rect stage{0, 0, stage_->width(), stage_->height()};
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Placed& a = placed[i];
      EXPECT_TRUE(inside(a.box, stage) || apart(a.box, stage))
          << where << " " << a.object->name() << " sticks out of the stage " << describe(a.box);
      for (std::size_t k = i + 1; k < placed.size(); ++k) {
        const Placed& b = placed[k];
        EXPECT_TRUE(apart(a.box, b.box) || inside(a.box, b.box) || inside(b.box, a.box))
            << where << ": " << a.object->name() << " " << describe(a.box) << " and "
            << b.object->name() << " " << describe(b.box) << " overlap";
      }
    }
    ++layersChecked;
  }

  void checkScreen(const std::string& where) { checkLayer(where, stage_->root()); }

  testing::AppHarness app;
  platform::Stage* stage_ = &app.stage;
  platform::FontMap fonts_;
  platform::TextLayouts layouts_{fonts_, {}};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int layersChecked = 0;
};

TEST_F(ScreenLayoutTest, EveryLabelledScreenAsEntered) {
  int screens = 0;
  for (int position = 1; position <= app.shell->timeline().length(); ++position) {
    const std::string label = app.shell->timeline().labelAt(position);
    if (label.empty()) continue;
    app.shell->tarnsationfxto(label);
    checkScreen(label);
    ++screens;
  }
  EXPECT_GT(screens, 150);
}

TEST_F(ScreenLayoutTest, TheStartScreenPartWay) {
  testing::AppHarness starting;
  starting.shell->launch();
  auto* text = starting.stage.root().findAs<platform::TextField>("loader_txt");
  ASSERT_NE(text, nullptr);
  text->setText("100%");
  // The start screen's artwork and the loading display above it.
  stage_ = &starting.stage;
  checkScreen("start");
}

// Every lesson of the catalogue has its title, and its tile shows it at the smallest text size,
// within the tile, wrapped between words only: a word broken over two lines cannot be read.
TEST_F(ScreenLayoutTest, EveryLessonTileShowsItsTitleWhole) {
  const Catalogue catalogue{app.storage};
  int titles = 0;
  for (const SubjectRecord& subject : catalogue.subjects()) {
    app.shell->tarnsationfxto(subject.screenLabel);
    for (const LessonRecord& lesson : subject.lessons) {
      if (lesson.kind == LessonKind::ExtraModule) continue;
      const std::string where = subject.folder + " " + std::to_string(lesson.number);
      const std::string_view title = lessonTitle(subject.folder, lesson.number);
      EXPECT_FALSE(title.empty()) << where << " has no title";
      auto* field =
          app.stage.screen().findAs<platform::TextField>(*lesson.lessonButton + "_title");
      ASSERT_NE(field, nullptr) << where;
      EXPECT_EQ(field->text(), title) << where;
      EXPECT_GE(field->look().fontSize, art::kSmallestText) << where;
      expectTextFits(subject.screenLabel, *field);
      const std::string shown = shownText(*field);
      PangoLayout* layout = layouts_.layout(cr_, shown, field->look().fontSize,
                                            static_cast<int>(field->bounds().width * PANGO_SCALE));
      for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
        const int start = static_cast<PangoLayoutLine*>(line->data)->start_index;
        EXPECT_TRUE(start == 0 || shown[start - 1] == ' ')
            << where << " \"" << shown << "\" breaks a word: \"" << shown.substr(start) << '"';
      }
      ++titles;
    }
  }
  EXPECT_GT(titles, 100);
}

// The states a screen shows later: the pack overlay's failure with its retry, each message in
// the message box, the ready marks with the most stars a lesson can show.
TEST_F(ScreenLayoutTest, TheOverlayTheMessagesAndTheReadyMarks) {
  auto* content = app.stage.screen().findAs<Container>("content");
  ASSERT_NE(content, nullptr);
  content->find("packs_retry")->show();
  content->show();
  for (const char* failure : {SharedPacks::kFailed, SharedPacks::kOffline, SharedPacks::kNoSpace}) {
    content->findAs<platform::TextField>("content_txt")->setText(failure);
    checkScreen(std::string("maina ") + failure);
  }
  content->findAs<platform::TextField>("content_txt")->setText(SharedPacks::kFetching);
  content->find("packs_retry")->hide();
  checkScreen("maina fetching");

  for (const char* label : {"maina", "PLANET5", "PLANET7"}) {
    app.shell->tarnsationfxto(label);
    for (const char* message :
         {LessonDownloads::kUnreachable, LessonDownloads::kFailed, LessonDownloads::kNoSpace}) {
      MessageBox(app.stage, app.loop).showMsg(message, true);
      checkScreen(std::string(label) + " " + message);
    }
  }
  for (const char* label : {"p5_3", "p6_1"}) {
    app.shell->tarnsationfxto(label);
    MessageBox(app.stage, app.loop).showMsg(LessonScreens::kScoreNotStored, true);
    checkScreen(std::string(label) + " " + LessonScreens::kScoreNotStored);
  }
  app.shell->tarnsationfxto("karnameh");
  app.stage.screen().find("sending")->show();
  app.stage.screen().find("sendcomp")->show();
  checkScreen("karnameh sending");

  app.shell->tarnsationfxto("PLANET6");
  app.stage.screen().forEachDescendant([](DisplayObject& o) {
    if (o.name().starts_with("dl_")) o.hide();
    if (auto* mark = dynamic_cast<platform::TextField*>(&o);
        mark && o.name().starts_with("ready_")) {
      mark->setText(art::readyCaption({120, 120}));
      mark->show();
    }
  });
  checkScreen("PLANET6 ready");
  EXPECT_GT(layersChecked, 10);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// Lowered by the toggle, or opened without its seek bar, the panel shows its buttons and none
// of the seek bar: track and knob lie wholly below the stage.
TEST_F(ScreenLayoutTest, TheFoldedPanelHidesTheWholeSeekBar) {
  const std::string path = "orvin/grd06/olum/f3/o_f3_a1";
  const std::string document = R"({"movie": 1, "width": 800, "height": 600, "frames": 10})";
  ASSERT_TRUE(
      app.storage.writeFile(path + ".movie", platform::Bytes(document.begin(), document.end())));
  for (bool seekBar : {true, false}) {
    SCOPED_TRACE(seekBar ? "lowered by the toggle" : "no seek bar");
    app.shell->tarnsationfxto("p5_3");
    app.shell->player().openModule(path, "", seekBar);
    app.loop.advance(0);
    ASSERT_EQ(app.label(), "loader");
    if (seekBar) {
      auto* toggle = app.stage.findVisible("updnbt");
      ASSERT_NE(toggle, nullptr);
      auto at = toggle->localToGlobal(toggle->bounds().centre());
      app.stage.pointerDown(at);
      app.stage.pointerUp(at);
    }
    for (const char* part : {"prog_mc", "drag"}) {
      auto* o = app.stage.root().find(part);
      ASSERT_NE(o, nullptr);
      EXPECT_GE(globalBox(*o).y, app.stage.height()) << part;
    }
    for (const char* button : {"ps_bt", "ply_bt", "updnbt"}) {
      auto* o = app.stage.root().find(button);
      Rect box = globalBox(*o);
      EXPECT_LE(box.y + box.height, app.stage.height()) << button;
    }
    app.stage.pressKey(platform::Key::Back);
  }
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

struct RowCase {
  const char* label;
  // The controls of one row, in the order a pupil reads them; a path of names ("panel_mc/back")
  // where a name is not unique, "#0" standing for a container's first child.
  std::vector<std::string> reading;
};

const DisplayObject* findPath(const Container& root, const std::string& path) {
  const DisplayObject* at = &root;
  for (std::size_t start = 0; at && start <= path.size();) {
    std::size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    auto* container = dynamic_cast<const Container*>(at);
    if (!container) return nullptr;
    if (name == "#0")
      at = container->children().empty() ? nullptr : container->children().front().get();
    else
      at = container->find(name);
    start = end + 1;
  }
  return at;
}

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.label;
}

class RowOrderTest : public ScreenLayoutTest, public ::testing::WithParamInterface<RowCase> {};

// Persian reads from the right: along each row of controls, the first stands rightmost and
// each next one wholly to the left of the one before, on the same line.
TEST_P(RowOrderTest, EveryRowReadsFromTheRight) {
  app.shell->tarnsationfxto(GetParam().label);
  const std::vector<std::string>& reading = GetParam().reading;
  for (std::size_t i = 1; i < reading.size(); ++i) {
    auto* before = findPath(app.stage.root(), reading[i - 1]);
    auto* next = findPath(app.stage.root(), reading[i]);
    ASSERT_TRUE(before && next) << reading[i - 1] << " " << reading[i];
    const Rect a = globalBox(*before), b = globalBox(*next);
    EXPECT_LE(b.x + b.width, a.x + kTolerance)
        << reading[i] << " is not left of " << reading[i - 1];
    EXPECT_LT(std::fabs((a.y + a.height / 2) - (b.y + b.height / 2)), a.height / 2)
        << reading[i] << " is not on the row of " << reading[i - 1];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RowOrderTest,
    ::testing::Values(RowCase{"maina", {"karnameh", "friendbt", "helpbt", "sokhanbt", "aboutbt"}},
                      RowCase{"PLANET5", {"o_f1", "o_f2", "o_f3", "o_f4", "o_f5", "o_f6"}},
                      RowCase{"p5_3", {"o_f3_i1", "o_f3_i2"}},
                      RowCase{"loader", {"panel_mc/back", "ps_bt", "ply_bt", "updnbt"}},
                      RowCase{"karnameh", {"k_olum_bt", "k_farsi_bt", "k_dikte_bt"}},
                      RowCase{"k_olum",
                              {"kar/#0/lesson", "kar/#0/a", "kar/#0/b", "kar/#0/c", "kar/#0/d"}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace grade6
