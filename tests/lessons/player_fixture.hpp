#pragma once
// An app at the main menu with both packs in place, and module files written into its storage.

#include <gtest/gtest.h>

#include <string>

#include "../app/app_harness.hpp"
#include "lessons/exercise_scoring.hpp"
#include "lessons/module_player.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_layer.hpp"

namespace grade6::testing {

class PlayerTest : public ::testing::Test {
 protected:
  static constexpr const char* kModule = "orvin/grd06/olum/f3/o_f3_i2";

  void SetUp() override {
    ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tashvigh"));
    ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tizer"));
    app.startToMainMenu();
    app.shell->player().setRemovableFolders({});
    app.shell->scoring().setRandom([] { return 0.0; });  // always t1
  }

  // A module document of `frames` frames with an optional script.
  static std::string movie(int frames, const std::string& script = "") {
    std::string document =
        R"({"movie": 1, "width": 800, "height": 600, "frames": )" + std::to_string(frames);
    if (!script.empty()) {
      std::string quoted;
      for (char c : script) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
      document += R"(, "script": ")" + quoted + "\"";
    }
    return document + "}";
  }
  void writeModule(const std::string& path, const std::string& document) {
    ASSERT_TRUE(
        app.storage.writeFile(path + ".movie", platform::Bytes(document.begin(), document.end())));
  }
  void writeEncouragements() {
    for (int n = 1; n <= ExerciseScoring::kEncouragements; ++n)
      writeModule("orvin/grd06/tashvigh/t" + std::to_string(n), movie(30));
  }
  // Opens `path` from the lesson screen "p5_3" and lets the module become ready.
  void open(const std::string& path = kModule, const std::string& testid = "o_f3_i2",
            bool seekbar = false) {
    app.shell->tarnsationfxto("p5_3");
    app.shell->player().openModule(path, testid, seekbar);
    app.advance(0);
  }

  platform::Container& root() { return app.stage.root(); }
  platform::MovieLayer* layer(const char* name = "loader") {
    return dynamic_cast<platform::MovieLayer*>(root().child(name));
  }
  platform::Container* panel() {
    return dynamic_cast<platform::Container*>(root().child("panel_mc"));
  }
  platform::DisplayObject* knob() { return panel()->find("drag"); }
  // The player's parts on the stage, bottom to top.
  std::vector<std::string> aboveScreen() {
    std::vector<std::string> names;
    for (const auto& child : root().children())
      for (const char* part : {"loader", "panel_mc", "back", "loadert"})
        if (child.get() != &app.stage.screen() && child->name() == part && child->visible())
          names.push_back(part);
    return names;
  }

  AppHarness app;
};

}  // namespace grade6::testing
