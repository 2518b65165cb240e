#pragma once
// The module player on the screen "loader": opens a lesson module over the screen with its
// control panel, keeps the seek knob in step with the module, starts the exercise timer, and on
// leaving tears everything down. The back target is the label shown when the module is opened.

#include <string>

namespace grade6 {

class AppShell;

class ModulePlayer {
 public:
  explicit ModulePlayer(AppShell& shell);
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // `path` is the module's storage path without the movie extension ("orvin/grd06/olum/f3/
  // o_f3_i2"); `testid` is empty for an unscored module.
  void openModule(const std::string& path, const std::string& testid, bool seekbarflag);
  // Stops the exercise timer and takes everything the player showed off the display.
  void teardown();

  const std::string& modulePath() const { return modulePath_; }
  const std::string& testid() const { return testid_; }
  bool seekbarflag() const { return seekbarflag_; }

 private:
  AppShell& shell_;
  std::string modulePath_;
  std::string testid_;
  bool seekbarflag_ = false;
};

}  // namespace grade6
