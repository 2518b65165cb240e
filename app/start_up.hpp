#pragma once
// From launch to the start animation: the start step (storage permission, banner step), the
// initialisation step and the loading percentage.

#include <memory>
#include <string>

#include <functional>

#include "content/catalogue.hpp"
#include "platform/display/screen_timeline.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/storage/permission.hpp"
#include "platform/storage/storage.hpp"
#include "shell/app_state.hpp"
#include "shell/handler_registry.hpp"
#include "shell/server_settings.hpp"

namespace grade6 {

class Database;
class ModulePlayer;
class StartBanner;

class StartUp {
 public:
  // What the start-up hands back to the application object above it: quitting on a refused
  // permission, and the hardware key handler that the initialisation step subscribes.
  struct Exits {
    std::function<void()> exitApp;
    std::function<void(platform::KeyEvent&)> onKey;
  };

  StartUp(platform::EventLoop& loop, platform::Stage& stage, const platform::Storage& storage,
          platform::DebugLog& log, platform::StoragePermission& permission,
          platform::ScreenTimeline& timeline, AppState& state, const HandlerRegistry& handlers,
          const ServerSettings& servers, const Catalogue& catalogue, Database& database,
          StartBanner& banner, ModulePlayer& player, Exits exits);
  ~StartUp();

  // Entry action of position 1; runs once, at launch.
  void startStep();
  // The permission result.
  void onPerm(const std::string& status);
  // Entry action of position 2; runs once.
  void initialisationStep();
  // Frame-tick handler of the initialisation screen.
  void loading();
  // Frame-tick handler of the start screen while the banner step waits: the share of its time
  // limit spent so far, up to kBannerShare percent.
  void bannerWait();

  static constexpr double kBannerShare = 90;

  bool initialised() const { return initialised_; }
  int onPermCalls() const { return onPermCalls_; }

 private:
  void bannerStep();

  platform::EventLoop& loop_;
  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  platform::StoragePermission& permission_;
  platform::ScreenTimeline& timeline_;
  AppState& state_;
  const HandlerRegistry& handlers_;
  const ServerSettings& servers_;
  const Catalogue& catalogue_;
  Database& database_;
  StartBanner& banner_;
  ModulePlayer& player_;
  Exits exits_;
  platform::StoragePermission* file_ = nullptr;
  platform::Micros bannerStart_ = 0;
  bool initialised_ = false;
  int onPermCalls_ = 0;
};

}  // namespace grade6
