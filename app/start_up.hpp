#pragma once
// From launch to the start animation: the start step (storage permission, banner step), the
// initialisation step and the loading percentage.

#include <memory>
#include <string>

#include "platform/loop/event_loop.hpp"
#include "platform/storage/permission.hpp"

namespace grade6 {

class AppShell;

class StartUp {
 public:
  explicit StartUp(AppShell& shell);
  ~StartUp();

  // Entry action of position 1; runs once, at launch.
  void startStep();
  // The permission result.
  void onPerm(const std::string& status);
  // Entry action of position 2; runs once.
  void initialisationStep();
  // Frame-tick handler of the initialisation screen.
  void loading();

  bool initialised() const { return initialised_; }
  int onPermCalls() const { return onPermCalls_; }

 private:
  void bannerStep();

  AppShell& shell_;
  platform::StoragePermission* file_ = nullptr;
  bool initialised_ = false;
  int onPermCalls_ = 0;
};

}  // namespace grade6
