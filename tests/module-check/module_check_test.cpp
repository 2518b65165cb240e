// The module checker on tables of broken modules: each gives its one line.
#include "tools/module-check/module_check.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "../support/module_assets.hpp"
#include "tests/support/row_names.hpp"

namespace grade6::tools {
namespace {

std::string module(const std::string& script, nlohmann::json assets = nlohmann::json::object(),
                   int frames = 60) {
  nlohmann::json doc = {{"movie", 1}, {"width", 800}, {"height", 600}, {"frames", frames}};
  if (!assets.empty()) doc["assets"] = assets;
  if (!script.empty()) doc["script"] = script;
  return doc.dump();
}

struct CheckCase {
  const char* name;
  std::string document;
  bool exercise;
  std::vector<std::string> problems;
};

class ModuleCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ModuleCheckTest, OneLineAProblem) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(checkModule(c.document, c.exercise), c.problems);
}

const std::string kChoices =
    "movie.button('a', 100, 100, 80, 60, '1') movie.button('b', 300, 100, 80, 60, '2') ";

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleCheckTest,
    ::testing::Values(
        CheckCase{"a_sound_exercise",
                  module(kChoices + "function on_tap(n) if n == 'b' then "
                                    "app.evaluate(0, 30, 30, 60, 60, 90, 90, 0) "
                                    "end end"),
                  true,
                  {}},
        CheckCase{"an_explanation_need_not_score", module(kChoices), false, {}},
        CheckCase{"not_json", "{\"movie\": 1,", true, {"does not load: not JSON"}},
        CheckCase{"another_version",
                  R"({"movie": 2, "width": 800, "height": 600, "frames": 10})",
                  false,
                  {"does not load: unsupported movie version"}},
        CheckCase{"a_picture_too_wide",
                  module("", {{"big", g6test::dataAddress(
                                          "image/png",
                                          std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x10\x01"
                                                      "\0\0\0\x01\x08\x06\0\0\0\0\0\0\0",
                                                      33))}}),
                  false,
                  {"asset refused: the asset \"big\" is 4097x1, past 4096 a side"}},
        CheckCase{"a_sound_too_long",
                  module("", {{"long", g6test::dataAddress("audio/wav", g6test::silentWav(200))}}),
                  false,
                  {"asset refused: the asset \"long\" decodes to more than 32 MiB"}},
        // Its sound takes several frames to decode before the module is ready to play.
        CheckCase{"a_long_narration_and_a_script_that_errors_late",
                  module("function on_frame(n) if n == 50 then error('frame 50') end end",
                         {{"story", g6test::dataAddress("audio/wav", g6test::silentWav(150))}}),
                  false,
                  {"script stopped: error: checked:1: frame 50"}},
        CheckCase{"a_script_that_errors_at_once",
                  module("movie.nothing()"),
                  false,
                  {"script stopped: error: checked:1: attempt to call a nil value (field "
                   "'nothing')"}},
        CheckCase{"a_script_that_errors_late_in_its_frames",
                  module("function on_frame(n) if n == 50 then error('frame 50') end end"),
                  false,
                  {"script stopped: error: checked:1: frame 50"}},
        CheckCase{
            "a_script_that_loops_when_tapped",
            module(kChoices + "function on_tap(n) if n == 'b' then while true do end end end"),
            true,
            {"script stopped: instruction budget exhausted"}},
        CheckCase{"a_script_that_misnames_its_sound",
                  module(kChoices + "function on_tap(n) movie.sound('tik') end"),
                  false,
                  {"script stopped: error: checked:1: movie.sound: no sound asset \"tik\""}},
        CheckCase{"an_exercise_that_never_scores",
                  module(kChoices + "function on_tap(n) movie.mark(n, 'right') end"),
                  true,
                  {"exercise never calls app.evaluate"}},
        CheckCase{"an_exercise_typed_with_its_own_answer_names_evaluate",
                  module("movie.entry('f', 100, 100, 200, 60) function on_entry(n, t) "
                         "if t == '42' then app.evaluate(0, 30, 30, 60, 60, 90, 90, 0) end end"),
                  true,
                  {}}),
    g6test::byName);

// What a module shows in the band the player's panel covers, at its highest (module y 450.7 of
// 600, stage y 540.8, across the whole width), whenever it shows it: at the top level, on a
// frame, after a tap. A label counts by its text as it is laid out, not by its point.
struct PanelCase {
  const char* name;
  std::string script;
  // The beginning of each line, in order; a line whole where the box is the script's own.
  std::vector<std::string> lines;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
  *os << c.name;
}

class PanelBandTest : public ::testing::TestWithParam<PanelCase> {};

std::string picture() {
  std::ifstream in(std::string(G6_MOVIE_TEST_DATA) + "/dot-48x32.png", std::ios::binary);
  EXPECT_TRUE(in);
  return g6test::dataAddress("image/png", {std::istreambuf_iterator<char>(in), {}});
}

TEST_P(PanelBandTest, WhatLiesUnderThePanelIsToldOnce) {
  const PanelCase& c = GetParam();
  const auto problems = checkModule(module(c.script, {{"dot", picture()}}), false);
  ASSERT_EQ(problems.size(), c.lines.size()) << testing::PrintToString(problems);
  for (std::size_t i = 0; i < problems.size(); ++i)
    EXPECT_TRUE(problems[i].starts_with(c.lines[i])) << problems[i];
}

const std::string kCovers = "; the panel covers y 450.7 and below)";

INSTANTIATE_TEST_SUITE_P(
    Modules, PanelBandTest,
    ::testing::Values(
        PanelCase{"a_button_made_at_load",
                  "movie.button('listen', 20, 520, 170, 60, 'again')",
                  {"button \"listen\" lies under the player's panel (y 520 to 580" + kCovers}},
        PanelCase{"a_button_that_ends_where_the_panel_begins_is_clear",
                  "movie.button('next', 310, 390, 180, 60, 'next')",
                  {}},
        PanelCase{"a_button_a_unit_lower_is_not",
                  "movie.button('next', 310, 391, 180, 60, 'next')",
                  {"button \"next\" lies under the player's panel (y 391 to 451" + kCovers}},
        PanelCase{"a_picture_placed_on_a_later_frame_at_its_scale",
                  "function on_frame(n) if n == 2 then movie.picture('p', 'dot', 100, 400, 96, "
                  "64) end end",
                  {"picture \"p\" lies under the player's panel (y 400 to 464" + kCovers}},
        PanelCase{"a_number_field_made_on_frame_1",
                  "function on_frame(n) if n == 1 then movie.entry('f', 300, 440, 200, 60) end "
                  "end",
                  {"number field \"f\" lies under the player's panel (y 440 to 500" + kCovers}},
        PanelCase{"a_label_whose_point_is_clear_but_not_its_text",
                  "movie.label('near', 400, 440, 'دوباره امتحان کن.')",
                  {"label \"near\" lies under the player's panel (y 4"}},
        PanelCase{"a_label_clear_of_it", "movie.label('hint', 400, 420, 'دوباره امتحان کن.')", {}},
        PanelCase{"an_empty_label_shows_nothing", "movie.label('hint', 400, 500, '')", {}},
        // Where the tap leaves it, once, though every round taps it again.
        PanelCase{"a_button_moved_there_by_a_tap_is_told_once",
                  "movie.button('go', 100, 100, 80, 60, 'go') "
                  "function on_tap(n) movie.move('go', 100, 500) movie.move('go', 100, 510) end",
                  {"button \"go\" lies under the player's panel (y 510 to 570" + kCovers}},
        PanelCase{"two_in_the_order_found",
                  "movie.button('b', 20, 520, 100, 60, 'b') "
                  "function on_frame(n) if n == 5 then movie.label('a', 400, 590, 'x') end end",
                  {"button \"b\"", "label \"a\""}}),
    g6test::byName);

// Texts the renderer cannot lay out as written: a fraction with an empty part, an expression
// wider than its box (it would be broken across lines), stacked fractions taller than their box,
// a label past the screen.
class TextFitTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(TextFitTest, WhatCannotBeLaidOutIsTold) {
  const PanelCase& c = GetParam();
  const auto problems = checkModule(module(c.script), false);
  ASSERT_EQ(problems.size(), c.lines.size()) << testing::PrintToString(problems);
  for (std::size_t i = 0; i < problems.size(); ++i)
    EXPECT_TRUE(problems[i].starts_with(c.lines[i])) << problems[i];
}

INSTANTIATE_TEST_SUITE_P(
    Modules, TextFitTest,
    ::testing::Values(
        PanelCase{"a_fraction_without_its_numerator",
                  "movie.label('q', 400, 100, 'حاصل /۴ + ۱ را بنویس')",
                  {"label \"q\" writes a fraction with an empty part: \"/۴\""}},
        PanelCase{"a_fraction_without_its_denominator_on_a_later_tap",
                  "movie.button('b', 100, 100, 160, 80, '۱') "
                  "function on_tap(n) movie.button('b', 100, 100, 160, 80, '3/') end",
                  {"button \"b\" writes a fraction with an empty part: \"3/\""}},
        PanelCase{"fractions_with_the_unknown_and_a_date_are_sound",
                  "movie.label('q', 400, 100, 'به جای ؟ چه عددی می‌آید؟ ۲/۳ = "
                  "?/۲۷') "
                  "movie.label('d', 400, 200, 'امروز ۱۴۰۳/۰۵/۱۲ است') "
                  "movie.button('m', 100, 300, 160, 90, '۲ ۱/۳')",
                  {}},
        // Its lines would fit, but the expression would be broken across them.
        PanelCase{"an_expression_wider_than_its_button",
                  "movie.button('b', 100, 100, 120, 200, '۱۲۳۴ + ۵۶۷۸ = ؟')",
                  {"button \"b\" cannot hold its text \"۱۲۳۴ + ۵۶۷۸ = ؟\" (it takes "}},
        PanelCase{"a_sentence_that_wraps_about_its_expression",
                  "movie.button('w', 100, 100, 240, 160, 'جمع این دو عدد را بنویس: ۱۲ + ۳۴')",
                  {}},
        PanelCase{"a_stacked_fraction_taller_than_its_button",
                  "movie.button('s', 300, 100, 120, 40, '۳') "
                  "movie.button('t', 100, 100, 120, 40, '۳/۴')",
                  {"button \"t\" cannot hold its text \"۳/۴\" (it takes "}},
        PanelCase{"a_label_past_the_screen",
                  "movie.label('h', 400, 300, 'دوباره امتحان کن. ' .. string.rep('زاویه‌ی قائمه "
                  "', 8))",
                  {"label \"h\" reaches past the screen's edge with "}}),
    g6test::byName);

}  // namespace
}  // namespace grade6::tools
