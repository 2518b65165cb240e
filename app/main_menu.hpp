#pragma once
// The main menu "maina" and its carousel: the nine planets on a strip nine screens wide, held
// by `holder`, which shows one screen-wide window of the strip. Swipes move the target planet
// (`index`); every frame tick glides the window a fifth of the remaining way towards it; a tap
// on a planet opens its subject screen. Beside the strip, the arrows `menu_prev` and `menu_next`
// swipe as the gesture does, and the page dots mark the target planet.

#include <string>

#include "content/catalogue.hpp"
#include "platform/display/container.hpp"
#include "platform/display/screen_timeline.hpp"
#include "platform/display/stage.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/sound/sound_player.hpp"
#include "shell/app_state.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"

namespace grade6 {

class Database;
class SharedPacks;
class StartBanner;

class MainMenu {
 public:
  static constexpr double kGlide = 0.2;
  static constexpr double kTapSlop = 10;  // pixels the pointer may move between press and release

  // Registers "planetdown", "planetclicked", the arrows' "menu_prev_Clicked" and
  // "menu_next_Clicked", and the pack overlay's "packs_retry_Clicked".
  MainMenu(platform::EventLoop& loop, platform::Stage& stage, platform::SoundPlayer& sound,
           platform::ScreenTimeline& timeline, AppState& state, HandlerRegistry& handlers,
           Navigation& navigation, const Catalogue& catalogue, Database& database,
           SharedPacks& packs, StartBanner& banner);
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
  // Marks the dot of planet `index` + 1, and only that one.
  void markDot();

  platform::EventLoop& loop_;
  platform::Stage& stage_;
  platform::SoundPlayer& sound_;
  platform::ScreenTimeline& timeline_;
  AppState& state_;
  HandlerRegistry& handlers_;
  Navigation& navigation_;
  const Catalogue& catalogue_;
  Database& database_;
  SharedPacks& packs_;
  StartBanner& banner_;
  platform::Container* holder_ = nullptr;  // owned by the display while it is shown
};

}  // namespace grade6
