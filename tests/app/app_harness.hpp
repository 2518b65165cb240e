#pragma once
// A fresh app on the manual clock, with its own temporary private storage and install folders.

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/app_shell.hpp"
#include "art/art_kit.hpp"
#include "platform/platform.hpp"

namespace grade6::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("grade6-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct AppHarness {
  using Mode = platform::ScriptedPermission::Mode;

  explicit AppHarness(Mode mode = Mode::Granted)
      : storage(dir.path() / "private", dir.path() / "install"), permission(loop, mode) {
    std::filesystem::create_directories(dir.path() / "install/db");
    std::filesystem::copy_file(G6_SHIPPED_DB, dir.path() / "install/db/vemo.idf");
    log.setSink([](std::string_view) {});
    log.startRecording();
    shell = std::make_unique<AppShell>(platform);
  }

  // Launches and runs the start-up until the main menu holds the timeline.
  void startToMainMenu() {
    shell->launch();
    loop.advance(platform::millis(4000));
  }
  void advance(double ms) { loop.advance(platform::millis(ms)); }
  std::string label() const { return shell->currentLabel(); }

  TempDir dir;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Stage stage{loop, art::kStageWidth, art::kStageHeight};
  platform::Storage storage;
  platform::DebugLog log;
  platform::ScriptedPermission permission;
  platform::Platform platform{loop, stage, storage, log, permission};
  std::unique_ptr<AppShell> shell;
};

}  // namespace grade6::testing
