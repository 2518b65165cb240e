// The keypad of number fields through a real module layer: what taps and the keyboard type and
// what on_entry gets, what the field shows, where the keypad stands and how big its keys are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "movie_fixture.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_look.hpp"
#include "platform/render/drawn_boxes.hpp"

namespace g6test {
namespace {

using platform::Key;
using platform::Point;
using platform::Rect;

// One thing the pupil does: a tap on a key of the keypad, or a key of the keyboard (its text
// for characters typed).
struct Step {
  std::string tap;
  Key key = Key::Other;
  std::string text;
};
Step tap(std::string key) {
  return {std::move(key)};
}
Step press(Key key, std::string text = {}) {
  return {{}, key, std::move(text)};
}
Step typed(std::string text) {
  return press(Key::Text, std::move(text));
}

const std::string kEntry = "function on_entry(n, t) print('entry ' .. n .. ' [' .. t .. ']') end\n";

class KeypadTest : public MovieTest {
 protected:
  KeypadTest() : MovieTest(grade6::player_layout::kModulePlacement) {}

  void load(const std::string& script) {
    loadReady(module(30, kEntry + script));  // a script of its own may answer otherwise
    ASSERT_EQ(readyNotices, 1) << testing::PrintToString(log.lines());
  }
  void tapOn(const std::string& name) {
    platform::DisplayObject* o = stage.findVisible(name);
    ASSERT_NE(o, nullptr) << name;
    Point at = o->localToGlobal(o->bounds().centre());
    stage.pointerDown(at);
    stage.pointerUp(at);
    stage.collect();
  }
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (!s.tap.empty())
        tapOn(s.tap);
      else
        stage.pressKey(s.key, s.text);
      stage.collect();
    }
  }
  std::string shown(const std::string& name) {
    auto* field = dynamic_cast<platform::TextField*>(layer->find(name));
    return field ? field->text() : "(none)";
  }
  std::vector<std::string> lines() const { return {log.lines().begin(), log.lines().end()}; }
  platform::DisplayObject& keypad() { return *layer->find("keypad"); }
  // The keypad's box in the module's units.
  Rect keypadBox() {
    auto& k = keypad();
    return {k.x(), k.y(), k.bounds().width * k.scaleX(), k.bounds().height * k.scaleY()};
  }
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;  // after a tap on the field
  std::vector<std::string> entries;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

class KeySequenceTest : public KeypadTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(KeySequenceTest, GivesOnEntryItsText) {
  load("movie.entry('f', 100, 100, 160, 60)\n");
  tapOn("f");
  run(GetParam().steps);
  std::vector<std::string> expected;
  for (const auto& text : GetParam().entries)
    expected.push_back("Movie module m: entry f [" + text + "]");
  EXPECT_EQ(lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keypad, KeySequenceTest,
    ::testing::Values(SequenceCase{"a_fraction_by_taps",
                                   {tap("key_3"), tap("key_slash"), tap("key_4"), tap("key_ok")},
                                   {"3/4"}},
                      SequenceCase{"a_mixed_number_by_taps",
                                   {tap("key_2"), tap("key_whole"), tap("key_1"), tap("key_slash"),
                                    tap("key_3"), tap("key_ok")},
                                   {"2 1/3"}},
                      SequenceCase{"the_fraction_key_twice_makes_one_bar",
                                   {tap("key_3"), tap("key_slash"), tap("key_slash"), tap("key_4"),
                                    tap("key_ok")},
                                   {"3/4"}},
                      SequenceCase{"backspace_across_the_bar_takes_the_bar_back",
                                   {tap("key_3"), tap("key_slash"), tap("key_4"), tap("key_del"),
                                    tap("key_del"), tap("key_5"), tap("key_ok")},
                                   {"35"}},
                      SequenceCase{"the_same_with_the_erasing_key_and_enter",
                                   {typed("3/4"), press(Key::Erase), press(Key::Erase), typed("5"),
                                    press(Key::Enter)},
                                   {"35"}},
                      SequenceCase{"a_mixed_number_typed_on_the_keyboard",
                                   {typed("2 1/3"), press(Key::Enter)},
                                   {"2 1/3"}},
                      SequenceCase{"persian_digits_and_separator_from_a_persian_layout",
                                   {typed("۲ ۱/۳"), press(Key::Enter), tap("f"), typed("۲٫۵"),
                                    press(Key::Enter), tap("f"), typed("−۳"), press(Key::Enter)},
                                   {"2 1/3", "2.5", "-3"}},
                      SequenceCase{"arabic_digits_one_character_at_a_time",
                                   {typed("٣"), typed("/"), typed("٤"), press(Key::Enter)},
                                   {"3/4"}},
                      SequenceCase{"what_makes_no_number_is_ignored",
                                   {typed("a2b.x5"), typed(" "), typed("/"), press(Key::Enter)},
                                   {"2.5"}},
                      SequenceCase{"a_whole_part_ends_once_and_only_before_any_separator",
                                   {typed("2  1/3 "), press(Key::Enter), tap("f"), typed("1/2 3"),
                                    press(Key::Enter), tap("f"), typed(" 4"), press(Key::Enter)},
                                   {"2 1/3", "1/23", "4"}},
                      SequenceCase{"a_part_left_empty_is_not_sent_until_it_is_typed",
                                   {typed("3/"), press(Key::Enter), typed("4"), press(Key::Enter),
                                    tap("f"), typed("2 "), tap("key_ok"), typed("1"), tap("key_ok"),
                                    typed("/3"), tap("key_ok"), tap("f"), typed("-"),
                                    press(Key::Enter), typed("7"), press(Key::Enter)},
                                   {"3/4", "2 1/3", "-7"}},
                      SequenceCase{"nothing_typed_is_sent_as_nothing", {press(Key::Enter)}, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The field shows what is typed as it is drawn, with an empty box where the next part goes.
TEST_F(KeypadTest, TheFieldShowsWhatIsTypedAsItIsDrawn) {
  load("movie.entry('f', 100, 100, 160, 60)\n");
  tapOn("f");
  const std::pair<const char*, const char*> cases[] = {
      {"2", "۲"}, {" ", "۲ □"}, {"1", "۲ ۱"}, {"/", "۲ ۱/□"}, {"3", "۲ ۱/۳"}};
  for (const auto& [key, drawn] : cases) {
    stage.pressKey(Key::Text, key);
    EXPECT_EQ(shown("f"), drawn) << key;
  }
  EXPECT_EQ(layer->entryText("f"), "2 1/3");
}

// Confirming with a part left empty sends nothing and says so on the field's border; the next
// key takes the mark away.
TEST_F(KeypadTest, AnUnfinishedNumberIsMarkedOnTheFieldAndKeptOpen) {
  load("movie.entry('f', 100, 100, 160, 60)\n");
  const platform::MovieLook look;
  tapOn("f");
  platform::DisplayObject& field = *layer->find("f");
  stage.pressKey(Key::Text, "3/");
  stage.pressKey(Key::Enter);
  EXPECT_TRUE(layer->keypadOpen());
  EXPECT_EQ(field.look().stroke.argb, look.wrong.argb);
  stage.pressKey(Key::Text, "4");
  EXPECT_EQ(field.look().stroke.argb, look.fieldOpenBorder.argb);
  EXPECT_TRUE(lines().empty());
}

// While the keypad is open no key reaches the app; the back key closes the keypad and sends
// nothing; once it is closed the keys go on to the app, Backspace as the back key.
TEST_F(KeypadTest, TheKeypadTakesTheKeyboardWhileItIsOpen) {
  load("movie.entry('f', 100, 100, 160, 60)\n");
  std::vector<std::string> app;
  stage.keyPressed().connect("app", [&](platform::KeyEvent& e) {
    app.push_back(e.key == Key::Back ? "back" : e.key == Key::Enter ? "enter" : "other");
    e.preventDefault();
  });
  tapOn("f");
  stage.pressKey(Key::Text, "12");
  stage.pressKey(Key::Erase);
  EXPECT_EQ(shown("f"), "۱");
  stage.pressKey(Key::Erase);
  stage.pressKey(Key::Erase);  // nothing left to take back: still the keypad's
  stage.pressKey(Key::Text, "7");
  stage.pressKey(Key::Back);
  stage.collect();
  EXPECT_FALSE(layer->keypadOpen());
  EXPECT_EQ(shown("f"), "۷");
  EXPECT_TRUE(app.empty());
  stage.pressKey(Key::Erase);
  stage.pressKey(Key::Enter);
  stage.pressKey(Key::Text, "5");
  EXPECT_EQ(app, (std::vector<std::string>{"back", "enter", "other"}));
  EXPECT_EQ(layer->entryText("f"), "7");
  EXPECT_TRUE(lines().empty());
}

// A field marked wrong is neutral again once the pupil types into it anew.
TEST_F(KeypadTest, AFieldMarkedWrongIsNeutralWhenTypedAgain) {
  load(
      "movie.entry('f', 100, 100, 160, 60)\n"
      "function on_entry(n, t) movie.mark(n, 'wrong') end\n");
  const platform::MovieLook look;
  tapOn("f");
  stage.pressKey(Key::Text, "9");
  stage.pressKey(Key::Enter);
  platform::DisplayObject& field = *layer->find("f");
  ASSERT_EQ(field.look().fill.argb, look.wrong.argb);
  tapOn("f");
  stage.pressKey(Key::Text, "8");
  EXPECT_EQ(field.look().fill.argb, look.fieldFill.argb);
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The keypad stands clear of the script's labels where it can: beside a field on the right it
// would stand on the left, halfway down, where a hint lies; it goes where it covers neither the
// hint, nor the question above, nor the field. Measured by what the renderer draws.
TEST_F(KeypadTest, TheKeypadStandsClearOfTheLabels) {
  load(
      "movie.label('question', 400, 40, 'حاصل را بنویس: ۴ - ۱۸ = ?')\n"
      "movie.entry('f', 500, 120, 200, 80)\n"
      "movie.label('hint', 200, 300, 'دوباره امتحان کن.')\n");
  tapOn("f");
  platform::DrawnBoxes boxes;
  const Rect keypadOnStage = boxes.onStage(stage, keypad());
  for (const char* name : {"question", "f", "hint"}) {
    EXPECT_FALSE(overlap(keypadOnStage, boxes.onStage(stage, *layer->find(name)))) << name;
  }
}

TEST_F(KeypadTest, WithoutALabelInTheWayItStandsBesideTheFieldHalfwayDown) {
  load("movie.entry('f', 500, 120, 200, 80)\n");
  tapOn("f");
  const Rect box = keypadBox();
  EXPECT_DOUBLE_EQ(keypad().scaleX(), 1);
  EXPECT_DOUBLE_EQ(box.x, 10);
  EXPECT_NEAR(box.y + box.height / 2, 300, 1);
}

// Where no place covers no label, it covers as little as it can, and never the field.
TEST_F(KeypadTest, WhereEveryPlaceCoversALabelItCoversTheLeast) {
  std::string script = "movie.entry('f', 300, 250, 200, 80)\n";
  for (int row = 0; row < 6; ++row)
    script += "movie.label('l" + std::to_string(row) + "', 400, " + std::to_string(40 + row * 100) +
              ", 'یک متن بلند که همهٔ پهنای صفحه را می‌گیرد و جایی "
              "نمی‌گذارد')\n";
  load(script);
  tapOn("f");
  EXPECT_FALSE(overlap(keypadBox(), {300, 250, 200, 80}));
}

// Every key stays as big as a finger on the stage wherever the keypad stands, even where only
// a keypad too small for fingers would find a place clear of the labels.
TEST_F(KeypadTest, EveryKeyIsAtLeastAFingerWideOnTheStage) {
  load(
      "movie.label('question', 400, 100, 'حاصل را بنویس: ۴ - ۱۸ = ?')\n"
      "movie.entry('f', 480, 215, 200, 80)\n"
      "movie.label('hint', 400, 330, 'دوباره امتحان کن. از صفر هم رد می‌شوی: جواب منفی "
      "است.')\n");
  tapOn("f");
  int keys = 0;
  for (const auto& key : dynamic_cast<platform::Container&>(keypad()).children()) {
    if (key->kind() != platform::DisplayObject::Kind::Button) continue;
    ++keys;
    const Point a = key->localToGlobal({0, 0});
    const Point z = key->localToGlobal({key->bounds().width, key->bounds().height});
    EXPECT_GE(z.x - a.x, grade6::art::kSmallestTarget - 1e-9) << key->name();
    EXPECT_GE(z.y - a.y, grade6::art::kSmallestTarget - 1e-9) << key->name();
  }
  EXPECT_EQ(keys, 16);
}

}  // namespace
}  // namespace g6test
