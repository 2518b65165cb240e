#pragma once
// The main menu "maina" and its carousel: the nine planets on a strip nine screens wide, held
// by `holder`, which shows one screen-wide window of the strip. Swipes move the target planet
// (`index`); every frame tick glides the window a fifth of the remaining way towards it; a tap
// on a planet opens its subject screen.

#include <string>

#include "platform/display/container.hpp"

namespace grade6 {

class AppShell;

class MainMenu {
 public:
  static constexpr double kGlide = 0.2;
  static constexpr double kTapSlop = 10;  // pixels the pointer may move between press and release

  explicit MainMenu(AppShell& shell);
  ~MainMenu();

  // The entry action of "maina"; runs on every entry.
  void enter();
  // Tears the carousel down before leaving the menu for another screen.
  void leave();

  void planetdown(const platform::PointerEvent& event);
  void planetclicked(const platform::PointerEvent& event);
  // Frame-tick handler while the menu is shown: the glide.
  void loop();
  void onSwipe(int offset);

  platform::Container* holder() const { return holder_; }

 private:
  void bindControls();
  void buildHolder();
  void addPlanets();

  AppShell& shell_;
  platform::Container* holder_ = nullptr;  // owned by the display while it is shown
};

}  // namespace grade6
