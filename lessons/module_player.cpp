#include "lessons/module_player.hpp"

#include "app/app_shell.hpp"

namespace grade6 {

ModulePlayer::ModulePlayer(AppShell& shell) : shell_(shell) {}

ModulePlayer::~ModulePlayer() = default;

void ModulePlayer::openModule(const std::string& path, const std::string& testid,
                              bool seekbarflag) {
  AppState& state = shell_.state();
  state.backmenu = shell_.currentLabel();
  shell_.tarnsationfxto("loader");
  modulePath_ = path;
  seekbarflag_ = seekbarflag;
  testid_ = testid;
  state.timedone = 0;
  if (state.myTimer) state.myTimer->start();
}

// What the player put on the display above its screen goes.
void ModulePlayer::teardown() {
  AppState& state = shell_.state();
  if (state.myTimer) state.myTimer->stop();
  platform::Stage& stage = shell_.stage();
  for (const char* name : {"panel_mc", "back"})
    if (auto* shown = stage.root().child(name)) stage.discard(*shown);
}

}  // namespace grade6
