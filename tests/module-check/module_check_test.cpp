// The module checker on a table of broken modules: each gives its one line.
#include "tools/module-check/module_check.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/module_assets.hpp"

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
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grade6::tools
