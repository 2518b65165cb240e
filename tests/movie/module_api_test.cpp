// The grown script API through a real module layer: embedded pictures and sounds, moving,
// dragging, number fields with the keypad, marks, and every limit of them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "../support/module_assets.hpp"
#include "lessons/player_layout.hpp"
#include "movie_fixture.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_document.hpp"
#include "platform/movie/movie_look.hpp"
#include "platform/sound/sound_player.hpp"
#include "tests/support/row_names.hpp"

namespace g6test {
namespace {

using platform::MovieDocument;
using platform::MovieLayer;
using platform::Point;

std::string readData(const std::string& file) {
  std::ifstream in(std::string(G6_MOVIE_TEST_DATA) + "/" + file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string readPictureFixture(const std::string& file) {
  std::ifstream in(std::string(G6_PICTURE_FIXTURES) + "/" + file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string data(const std::string& mime, const std::string& bytes) {
  return dataAddress(mime, bytes);
}

std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  auto be = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + be(width) + be(height) +
         std::string("\x08\x06\0\0\0", 5) + be(0);
}

// The assets of the tests: sounds written by oggenc and sox, pictures by ImageMagick and the
// picture tests' own writers.
std::map<std::string, std::string> standardAssets() {
  return {{"tick", data("audio/ogg", readData("tick.ogg"))},
          {"tone", data("audio/wav", readData("tone.wav"))},
          {"dot", data("image/png", readData("dot-48x32.png"))},
          {"leaf", data("image/jpeg", readPictureFixture("green-24x16.jpg"))}};
}

std::string moduleWith(const std::string& script,
                       const std::map<std::string, std::string>& assets = standardAssets()) {
  Json doc = {{"movie", 1}, {"width", 800}, {"height", 600}, {"frames", 30}};
  Json list = Json::object();
  for (const auto& [name, address] : assets) list[name] = address;
  doc["assets"] = list;
  doc["script"] = script;
  return doc.dump();
}

class ApiTest : public MovieTest {
 public:
  using MovieTest::layer;
  using MovieTest::stage;

  ApiTest() : MovieTest(grade6::player_layout::kModulePlacement) {}
  platform::DisplayObject* object(const std::string& name) { return layer->find(name); }
  Point centreOf(const std::string& name) {
    platform::DisplayObject* o = stage.findVisible(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->localToGlobal(o->bounds().centre()) : Point{};
  }
  void tap(const std::string& name) {
    Point at = centreOf(name);
    stage.pointerDown(at);
    stage.pointerUp(at);
    stage.collect();
  }
  // Presses `name`, moves the pointer by (dx, dy) stage units and, unless told not to, lets go.
  void drag(const std::string& name, double dx, double dy, bool release = true) {
    Point at = centreOf(name);
    stage.pointerDown(at);
    for (int i = 1; i <= 4; ++i) stage.pointerMove({at.x + dx * i / 4, at.y + dy * i / 4});
    if (release) stage.pointerUp({at.x + dx, at.y + dy});
    stage.collect();
  }
  // As the driver's `type`: the field, a key for each character, then key_ok.
  void type(const std::string& field, const std::string& text, bool ok = true) {
    tap(field);
    for (char c : text) {
      if (c == '<')
        tap("key_del");
      else
        tap(std::string(platform::keyFor(c)));
    }
    if (ok) tap("key_ok");
  }
  std::vector<std::string> printed() const {
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) lines.push_back(line);
    return lines;
  }
  using MovieTest::sound;
};

// One row: a script, what the pupil does, the log lines (the script's prints and any stop) and
// the sounds that follow.
struct ApiCase {
  const char* name;
  std::string script;
  std::function<void(ApiTest&)> act;
  std::vector<std::string> lines;
  std::vector<std::string> sounds;
};

class ApiTableTest : public ApiTest, public ::testing::WithParamInterface<ApiCase> {};

TEST_P(ApiTableTest, CallsAndCallbacks) {
  const ApiCase& c = GetParam();
  loadReady(moduleWith(c.script));
  ASSERT_EQ(readyNotices, 1) << testing::PrintToString(log.lines());
  if (c.act) c.act(*this);
  EXPECT_EQ(printed(), c.lines);
  EXPECT_EQ(sound.played(), c.sounds);
}

const std::string kTap = "function on_tap(n) print('tap ' .. n) end\n";
const std::string kDrop =
    "function on_drop(n, x, y) print(string.format('drop %s %.0f %.0f', n, x, y)) end\n";
const std::string kEntry = "function on_entry(n, t) print('entry ' .. n .. ' [' .. t .. ']') end\n";
const std::string kField = "movie.entry('f', 100, 100, 160, 60)\n" + kEntry;

std::string stopped(const std::string& why) {
  return "Movie module m script stopped: " + why;
}

INSTANTIATE_TEST_SUITE_P(
    Api, ApiTableTest,
    ::testing::Values(
        ApiCase{"picture_shows_its_asset_scaled_and_takes_taps",
                "movie.picture('p', 'dot', 10, 20, 96, 64)\n"
                "movie.picture('q', 'leaf', 300, 20, 24, 16)\n" +
                    kTap,
                [](ApiTest& t) {
                  auto* p = dynamic_cast<platform::Picture*>(t.object("p"));
                  ASSERT_NE(p, nullptr);
                  EXPECT_EQ(p->image()->width, 48);
                  EXPECT_DOUBLE_EQ(p->scaleX(), 2);
                  EXPECT_DOUBLE_EQ(
                      p->localToGlobal({0, 0}).x,
                      grade6::player_layout::kModuleX + grade6::player_layout::kModuleScale * 10);
                  EXPECT_NE(dynamic_cast<platform::Picture*>(t.object("q")), nullptr);
                  t.tap("p");
                  t.tap("q");
                },
                {"Movie module m: tap p", "Movie module m: tap q"},
                {}},
        ApiCase{"move_moves_any_object",
                "movie.button('b', 0, 0, 50, 50, 'x')\nmovie.picture('p', 'dot', 0, 0, 48, 32)\n"
                "movie.label('l', 0, 0, 'y')\nmovie.entry('f', 0, 0, 50, 50)\n"
                "for _, n in ipairs({'b', 'p', 'l', 'f'}) do movie.move(n, 300, 200) end",
                [](ApiTest& t) {
                  for (const char* n : {"b", "p", "l", "f"}) {
                    EXPECT_EQ(t.object(n)->x(), 300) << n;
                    EXPECT_EQ(t.object(n)->y(), 200) << n;
                  }
                },
                {},
                {}},
        ApiCase{
            "a_drag_ends_in_on_drop_in_module_units_and_no_tap",
            "movie.picture('p', 'dot', 100, 100, 48, 32)\nmovie.drag('p', true)\n" + kTap + kDrop,
            // The centre (124, 116) in module units, moved by 120, 60 stage units.
            [](ApiTest& t) {
              t.drag("p", 120, 60);
              EXPECT_DOUBLE_EQ(t.object("p")->x(), 200);
              EXPECT_DOUBLE_EQ(t.object("p")->y(), 150);
            },
            {"Movie module m: drop p 224 166"},
            {}},
        ApiCase{"a_dragged_object_stays_on_the_module_and_goes_back_when_let_go_off_it",
                "movie.button('b', 700, 500, 80, 60, 'x')\nmovie.drag('b', true)\n" + kTap + kDrop,
                [](ApiTest& t) {
                  t.drag("b", 200, 0, false);  // past the right edge: held at it
                  EXPECT_DOUBLE_EQ(t.object("b")->x(), 720);
                  t.stage.pointerUp({990, t.stage.pointer().y});
                  EXPECT_DOUBLE_EQ(t.object("b")->x(), 700);
                  EXPECT_DOUBLE_EQ(t.object("b")->y(), 500);
                },
                {},
                {}},
        ApiCase{"drag_off_again_makes_a_plain_button",
                "movie.button('b', 100, 100, 80, 60, 'x')\nmovie.drag('b', true)\n"
                "movie.drag('b', false)\n" +
                    kTap + kDrop,
                [](ApiTest& t) {
                  t.drag("b", 50, 0);
                  EXPECT_DOUBLE_EQ(t.object("b")->x(), 100);
                  t.tap("b");
                },
                {"Movie module m: tap b"},
                {}},
        ApiCase{"entry_types_with_the_keypad_and_shows_persian_digits",
                kField,
                [](ApiTest& t) {
                  t.tap("f");
                  ASSERT_TRUE(t.layer->keypadOpen());
                  for (const char* key : {"key_1", "key_2", "key_dot", "key_5"}) t.tap(key);
                  auto* f = dynamic_cast<platform::TextField*>(t.object("f"));
                  ASSERT_NE(f, nullptr);
                  EXPECT_EQ(f->text(), "۱۲٫۵");
                  t.tap("key_ok");
                  EXPECT_FALSE(t.layer->keypadOpen());
                  EXPECT_EQ(t.stage.findVisible("key_1"), nullptr);
                  EXPECT_EQ(f->text(), "۱۲٫۵");
                  t.type("f", "-2");
                  EXPECT_EQ(f->text(), "−۲");
                  t.type("f", "3/4");
                  t.type("f", "");
                },
                {"Movie module m: entry f [12.5]", "Movie module m: entry f [-2]",
                 "Movie module m: entry f [3/4]", "Movie module m: entry f []"},
                {}},
        ApiCase{"keys_that_make_no_number_are_refused",
                kField,
                [](ApiTest& t) {
                  t.type("f", "1..2");   // a second separator
                  t.type("f", "3/4/5");  // a second separator
                  t.type("f", "3/4.5");  // a separator of the other kind
                  t.type("f", "/5");     // a separator before any digit
                  t.type("f", "-.5");    // a separator after the minus
                  t.type("f", "2-3");    // a minus not first
                  t.type("f", "12<3");   // key_del takes the last character
                  t.type("f", "1234567890123");
                },
                {"Movie module m: entry f [1.2]", "Movie module m: entry f [3/45]",
                 "Movie module m: entry f [3/45]", "Movie module m: entry f [5]",
                 "Movie module m: entry f [-5]", "Movie module m: entry f [23]",
                 "Movie module m: entry f [13]", "Movie module m: entry f [123456789012]"},
                {}},
        ApiCase{"a_tap_on_a_field_empties_it_and_another_field_takes_the_keypad",
                kField + "movie.entry('g', 500, 100, 160, 60)",
                [](ApiTest& t) {
                  t.type("f", "7");
                  t.tap("f");
                  EXPECT_EQ(t.layer->entryText("f"), "");
                  t.tap("key_4");
                  t.tap("g");
                  t.tap("key_9");
                  t.tap("key_ok");
                  EXPECT_EQ(t.layer->entryText("f"), "4");
                },
                {"Movie module m: entry f [7]", "Movie module m: entry g [9]"},
                {}},
        ApiCase{"sound_plays_an_embedded_sound_by_its_asset_name",
                "movie.sound('tick')\nmovie.sound('tone')\nmovie.sound('tick')",
                [](ApiTest& t) { EXPECT_EQ(t.sound.playingDecoded(), 3); },
                {},
                {"tick", "tone", "tick"}},
        ApiCase{"mark_colours_and_plays_the_answer_sounds",
                "movie.button('a', 0, 0, 80, 60, 'x')\nmovie.button('b', 100, 0, 80, 60, 'y')\n"
                "movie.entry('f', 200, 0, 80, 60)\nmovie.picture('p', 'dot', 300, 0, 96, 64)\n"
                "movie.mark('a', 'right')\nmovie.mark('b', 'wrong')\nmovie.mark('f', 'wrong')\n"
                "movie.mark('p', 'right')\n",
                [](ApiTest& t) {
                  platform::MovieLook look;
                  EXPECT_EQ(t.object("a")->look().fill.argb, look.right.argb);
                  EXPECT_EQ(t.object("b")->look().fill.argb, look.wrong.argb);
                  EXPECT_EQ(t.object("f")->look().fill.argb, look.wrong.argb);
                  EXPECT_EQ(t.object("p")->look().stroke.argb, look.right.argb);
                  t.tap("a");
                },
                {},
                {"right", "wrong", "wrong", "right"}},
        ApiCase{"mark_none_takes_the_colour_back_silently",
                "movie.button('a', 0, 0, 80, 60, 'x')\nmovie.mark('a', 'wrong')\n"
                "movie.mark('a', 'none')",
                [](ApiTest& t) { EXPECT_EQ(t.object("a")->look().fill.argb, 0xfff0f0f0u); },
                {},
                {"wrong"}},
        ApiCase{"an_unknown_sound_stops_the_script",
                "movie.sound('nope')",
                nullptr,
                {stopped("error: m:1: movie.sound: no sound asset \"nope\"")},
                {}},
        ApiCase{"a_sound_is_no_picture",
                "movie.picture('p', 'tick', 0, 0, 10, 10)",
                nullptr,
                {stopped("error: m:1: movie.picture: no picture asset \"tick\"")},
                {}},
        ApiCase{"moving_nothing_stops_the_script",
                "movie.move('nothing', 1, 2)",
                nullptr,
                {stopped("error: m:1: movie.move: no object \"nothing\"")},
                {}},
        ApiCase{"a_label_cannot_be_dragged",
                "movie.label('l', 0, 0, 'x')\nmovie.drag('l', true)",
                nullptr,
                {stopped("error: m:2: movie.drag: only buttons and pictures can be dragged, not "
                         "\"l\"")},
                {}},
        ApiCase{"a_mark_is_right_wrong_or_none",
                "movie.button('a', 0, 0, 80, 60, 'x')\nmovie.mark('a', 'maybe')",
                nullptr,
                {stopped("error: m:2: bad argument #2 to 'mark' (\"right\", \"wrong\" or \"none\" "
                         "expected)")},
                {}}),
    byName);

TEST_F(ApiTest, ObjectsOfEveryKindCountTowardsTheLimit) {
  for (const char* last : {"movie.picture('last', 'dot', 0, 0, 4, 4)",
                           "movie.entry('last', 0, 0, 4, 4)", "movie.button('last', 0, 0, 4, 4)"}) {
    log.clear();
    loadReady(moduleWith("for i = 1, " + std::to_string(MovieLayer::kMaxScriptObjects / 2) +
                         " do movie.picture('p' .. i, 'dot', 0, 0, 4, 4) end\n"
                         "for i = 1, " +
                         std::to_string(MovieLayer::kMaxScriptObjects / 2) +
                         " do movie.entry('e' .. i, 0, 0, 4, 4) end\n"
                         "movie.picture('p1', 'leaf', 0, 0, 4, 4)\n" +
                         last));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{stopped("error: m:4: too many display objects")}))
        << last;
    EXPECT_EQ(layer->children().size(), MovieLayer::kMaxScriptObjects);
  }
}

// A refused asset loads the module as nothing, with one line.
struct AssetCase {
  const char* name;
  std::map<std::string, std::string> assets;
  std::string line;  // empty: the module loads
};

class AssetLimitTest : public ApiTest, public ::testing::WithParamInterface<AssetCase> {};

TEST_P(AssetLimitTest, RefusedAssetsLoadNothing) {
  const AssetCase& c = GetParam();
  loadReady(moduleWith("movie.label('l', 0, 0, 'x')", c.assets));
  if (c.line.empty()) {
    EXPECT_EQ(readyNotices, 1);
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
  } else {
    EXPECT_EQ(readyNotices, 0);
    EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
    EXPECT_TRUE(layer->children().empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Movie module m not loaded: " + c.line}));
  }
}

std::map<std::string, std::string> copies(const std::string& address, int n) {
  std::map<std::string, std::string> assets;
  for (int i = 0; i < n; ++i) assets["s" + std::to_string(i)] = address;
  return assets;
}

INSTANTIATE_TEST_SUITE_P(
    Assets, AssetLimitTest,
    ::testing::Values(
        AssetCase{"a_picture_at_the_limit_loads",
                  {{"big", data("image/png", readData("white-2048x2048.png"))}},
                  ""},
        AssetCase{"a_picture_that_does_not_decode",
                  {{"big", data("image/png", pngHeader(16, 16))}},
                  "the asset \"big\" cannot be decoded: picture: Error reading the PNG file."},
        AssetCase{"a_picture_too_large_in_pixels",
                  {{"big", data("image/png", readPictureFixture("limit-4096x4096.png"))}},
                  "the asset \"big\" is 4096x4096, past 4194304 pixels"},
        AssetCase{"a_picture_too_wide",
                  {{"big", data("image/png", pngHeader(4097, 1))}},
                  "the asset \"big\" is 4097x1, past 4096 a side"},
        AssetCase{"pictures_too_large_together",
                  {{"a", data("image/png", pngHeader(2048, 2048))},
                   {"b", data("image/png", pngHeader(2048, 2048))},
                   {"c", data("image/png", pngHeader(1, 1))}},
                  "the pictures of the assets are past 8388608 pixels in all"},
        AssetCase{"a_jpeg_named_a_png",
                  {{"leaf", data("image/png", readPictureFixture("green-24x16.jpg"))}},
                  "the asset \"leaf\" is not the image/png it says it is"},
        AssetCase{"a_kind_not_known",
                  {{"clip", "data:video/mp4;base64,AAAA"}},
                  "the asset \"clip\" is not a data: address of audio/ogg, audio/wav, image/png or "
                  "image/jpeg in base64"},
        AssetCase{"a_file_of_the_device",
                  {{"clip", "file:///etc/passwd"}},
                  "the asset \"clip\" is not a data: address of audio/ogg, audio/wav, image/png or "
                  "image/jpeg in base64"},
        AssetCase{"not_base64",
                  {{"tick", "data:audio/ogg;base64,T2dn*"}},
                  "the asset \"tick\" is not base64"},
        AssetCase{"a_wav_named_an_ogg",
                  {{"tone", data("audio/ogg", readData("tone.wav"))}},
                  "the asset \"tone\" is no Ogg stream"},
        AssetCase{"a_sound_cut_short",
                  {{"tick", data("audio/ogg", readData("tick.ogg").substr(0, 200))}},
                  "the asset \"tick\" is no Ogg Vorbis stream"},
        AssetCase{"a_wav_whose_data_runs_past_its_end",
                  {{"tone", data("audio/wav", readData("tone.wav").substr(0, 2000))}},
                  "the asset \"tone\" is a WAV file cut short"},
        AssetCase{"a_sound_too_long",
                  {{"long", data("audio/wav", silentWav(200))}},
                  "the asset \"long\" decodes to more than 32 MiB"},
        AssetCase{"sounds_too_long_together",
                  copies(data("audio/ogg", readData("silence-60s.ogg")), 4),
                  "the sounds decode to more than 32 MiB in all"},
        AssetCase{"sounds_within_the_limit_together",
                  copies(data("audio/ogg", readData("silence-60s.ogg")), 3), ""}),
    byName);

// A script that starts a sound on every frame, for a minute of frames: only its last few play,
// the one of them that started first stopping for each new one, answer sounds as much as its
// own. What the app plays meanwhile is not the module's to stop.
TEST_F(ApiTest, AModuleThatPlaysASoundOnEveryFrameKeepsOnlyItsLastFew) {
  sound.play("vp1");
  loadReady(moduleWith(
      "movie.sound('tone') movie.button('b', 0, 0, 10, 10, 'b') movie.mark('b', 'right')\n"
      "function on_frame(n) movie.sound('tick') if n == movie.frames() then movie.go(1) end end"));
  EXPECT_EQ(sound.playingNames(), (std::vector<std::string>{"vp1", "tone", "right"}));
  tick(60 * 30);
  std::vector<std::string> last(MovieLayer::kMaxPlayingSounds, "tick");
  last.insert(last.begin(), "vp1");
  EXPECT_EQ(sound.playingNames(), last);
}

// movie.silence() stops the module's sounds, its answer sounds among them, and leaves the app's
// own playing; a sound started after it plays.
TEST_F(ApiTest, SilenceStopsTheModulesSoundsAndNoOthers) {
  sound.play("vp1");
  loadReady(moduleWith(
      "movie.sound('tone') movie.button('b', 0, 0, 10, 10, 'b') movie.mark('b', 'right')\n"
      "function on_tap(name) movie.silence() movie.sound('tick') end"));
  EXPECT_EQ(sound.playingNames(), (std::vector<std::string>{"vp1", "tone", "right"}));
  tap("b");
  EXPECT_EQ(sound.playingNames(), (std::vector<std::string>{"vp1", "tick"}));
}

// Three minutes of sound at 96 kHz, 22 KB of Ogg that decode to 30 MiB: no event of the loop
// decodes for longer than a call of the script may run, and the module is ready in a few frames,
// its sound whole.
TEST_F(ApiTest, ALongSoundDecodesWithoutHoldingTheLoop) {
  const std::string bytes = moduleWith(
      "movie.sound('long')", {{"long", data("audio/ogg", readData("silence-180s-96k.ogg"))}});
  using Clock = std::chrono::steady_clock;
  Clock::duration longest{};
  auto timed = [&](const std::function<void()>& event) {
    const auto started = Clock::now();
    event();
    longest = std::max(longest, Clock::now() - started);
  };
  timed([&] { layer->load(bytes, "m"); });
  timed([&] { loop.advance(0); });
  int frames = 0;
  for (; layer->state() == MovieLayer::State::Loading && frames < 300; ++frames)
    timed([&] { tick(); });
  EXPECT_EQ(readyNotices, 1) << testing::PrintToString(log.lines());
  EXPECT_LT(frames, 300);
  EXPECT_LT(longest, platform::ModuleScript::Limits{}.time);
  EXPECT_EQ(sound.playingNames(), std::vector<std::string>{"long"});
}

// Unloading ends the module's sounds, whichever way the module goes: unloaded, replaced by
// another, unloaded from inside its own call, or its layer destroyed.
TEST_F(ApiTest, AModulesSoundsStopWhenItGoes) {
  const std::string playing = moduleWith("movie.sound('tick') movie.sound('tone')");
  for (const char* way : {"unload", "another module", "from inside the script", "destroyed"}) {
    SCOPED_TRACE(way);
    const std::string w = way;
    MovieLayer* shown = layer;
    std::unique_ptr<MovieLayer> own;
    if (w == "destroyed") {
      own = std::make_unique<MovieLayer>("own", loop, stage, log, host);
      own->setSoundPlayer(sound);
      shown = own.get();
    }
    host.onHome = [shown] { shown->unload(); };
    shown->load(w == "from inside the script"
                    ? moduleWith("movie.sound('tick') function on_frame(n) app.home() end")
                    : playing,
                "m");
    loop.advance(0);
    ASSERT_GT(sound.playingDecoded(), 0);
    if (w == "unload") shown->unload();
    if (w == "another module") shown->load(module(10), "n");
    if (w == "from inside the script") tick();
    if (w == "destroyed") own.reset();
    EXPECT_EQ(sound.playingDecoded(), 0);
    host.onHome = nullptr;
  }
}

}  // namespace
}  // namespace g6test
