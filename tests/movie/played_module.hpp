#pragma once
// A module played as the player plays it, at the player's placement, with pointer input at the
// controls' centres, and the player's panel band watched after every input: what the tests of
// the sample modules and of the lesson files' modules share.

#include <algorithm>
#include <string>
#include <vector>

#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "tests/movie/movie_fixture.hpp"
#include "tools/module-check/panel_band.hpp"

namespace g6test {

class PlayedModuleTest : public MovieTest {
 protected:
  PlayedModuleTest() : MovieTest(grade6::player_layout::kModulePlacement) {}
  void TearDown() override { EXPECT_EQ(panel.problems(), std::vector<std::string>{}); }

  std::string labelText(const std::string& name) const {
    auto* field = dynamic_cast<const platform::TextField*>(stage.findVisible(name));
    return field ? field->text() : std::string();
  }
  platform::Point centreOf(const std::string& name) const {
    const platform::DisplayObject* control = stage.findVisible(name);
    return control ? control->localToGlobal(control->bounds().centre()) : platform::Point{-1, -1};
  }
  // A press and release at the centre of the visible control `name`; false when there is none.
  bool tap(const std::string& name) {
    if (!stage.findVisible(name)) return false;
    const platform::Point centre = centreOf(name);
    stage.pointerDown(centre);
    stage.pointerUp(centre);
    stage.collect();
    panel.look();
    return true;
  }
  // The field, then the keypad's keys for `text` (a space ends a mixed number's whole part),
  // then key_ok.
  bool type(const std::string& field, const std::string& text) {
    if (!tap(field)) return false;
    for (char c : text) {
      const std::string key = c == '-'   ? "key_minus"
                              : c == '/' ? "key_slash"
                              : c == '.' ? "key_dot"
                              : c == ' ' ? "key_whole"
                                         : std::string("key_") + c;
      if (!tap(key)) return false;
    }
    return tap("key_ok");
  }
  // Pressed at the centre of `name`, moved in steps to the centre of `onto`, released there.
  bool drag(const std::string& name, const std::string& onto) {
    if (!stage.findVisible(name) || !stage.findVisible(onto)) return false;
    const platform::Point from = centreOf(name), to = centreOf(onto);
    stage.pointerDown(from);
    for (int i = 1; i <= 4; ++i)
      stage.pointerMove({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    stage.pointerUp(to);
    stage.collect();
    panel.look();
    return true;
  }
  int played(const std::string& name) const {
    return static_cast<int>(std::count(sound.played().begin(), sound.played().end(), name));
  }

  grade6::tools::PanelBand panel{*layer};
};

}  // namespace g6test
