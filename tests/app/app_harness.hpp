#pragma once
// A fresh app on the manual clock, with its own temporary private storage and install folders.

#include <filesystem>
#include <memory>
#include <string>

#include "art/art_kit.hpp"
#include "platform/platform.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_shell.hpp"

namespace grade6::testing {

struct AppHarness {
  using Mode = platform::ScriptedPermission::Mode;

  explicit AppHarness(Mode mode = Mode::Granted, ServerSettings servers = {},
                      const std::string& caFile = {})
      : storage(dir.path() / "private", dir.path() / "install"),
        permission(loop, mode),
        network(std::move(platform::Network::create(loop, caFile).value())),
        platform{loop, stage, storage, log, permission, sound, *network, networkWatch, browser} {
    std::filesystem::create_directories(dir.path() / "install/db");
    std::filesystem::copy_file(G6_SHIPPED_DB, dir.path() / "install/db/vemo.idf");
    log.setSink([](std::string_view) {});
    log.startRecording();
    shell = std::make_unique<TestShell>(platform, std::move(servers));
  }

  // Launches and runs the start-up until the main menu holds the timeline. The banner step
  // ends on the probe's report, which comes in real time.
  void startToMainMenu() {
    shell->launch();
    g6test::deliverUntil(loop, [this] {
      return loop.quitting() || shell->timeline().playing() || shell->timeline().position() > 1;
    });
    loop.advance(platform::millis(4000));
  }
  void advance(double ms) { loop.advance(platform::millis(ms)); }
  std::string label() const { return shell->currentLabel(); }

  g6test::TempDir dir;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  // Before the stage: a module still open at the end releases its sounds into it.
  platform::RecordingSoundPlayer sound;
  platform::Stage stage{loop, art::kStageWidth, art::kStageHeight};
  platform::Storage storage;
  platform::DebugLog log;
  platform::ScriptedPermission permission;
  platform::ManualNetworkWatch networkWatch;
  platform::RecordingBrowser browser;
  std::unique_ptr<platform::Network> network;
  platform::Platform platform;
  std::unique_ptr<TestShell> shell;
};

}  // namespace grade6::testing
