#include "app/headless_run.hpp"

#include <iostream>

#include "app/app_shell.hpp"
#include "app/script_bridge.hpp"
#include "art/art_kit.hpp"
#include "platform/headless/driver.hpp"
#include "platform/platform.hpp"
#include "platform/render/renderer.hpp"

namespace grade6 {

// Tries twice, so a bad certificate file does not stop the app. When the second attempt fails too,
// `err` has two lines and the callers end the run with status 1.
std::unique_ptr<platform::Network> openNetwork(platform::EventLoop& loop, const std::string& caFile,
                                               std::ostream& err) {
  auto network = platform::Network::create(loop, caFile);
  if (!network) {
    err << "grade6: " << network.error() << "; trusting the system's certificates only\n";
    network = platform::Network::create(loop, "");
    if (!network) {
      err << "grade6: " << network.error() << '\n';
      return nullptr;
    }
  }
  // The result holds a unique_ptr, which cannot be copied, so ownership is moved out to the
  // caller.
  return std::move(network.value());
}

int runHeadless(const HeadlessOptions& options, std::istream& script, std::ostream& out,
                std::ostream& err) {
  platform::ManualClock clock;
  platform::EventLoop loop(clock);
  // Before the stage: a module still open at the end releases its sounds into it.
  platform::RecordingSoundPlayer sound;
  platform::Stage stage(loop, art::kStageWidth, art::kStageHeight);
  platform::Storage storage(options.storage, options.install);
  platform::DebugLog log;
  // Unlike the windowed run, which needs the verbose option for it, the debug log goes to `err`
  // here in any case.
  log.setSink([&err](std::string_view line) { err << line << '\n'; });
  platform::ScriptedPermission permission(loop, options.permission);
  platform::ManualNetworkWatch networkWatch;
  platform::RecordingBrowser browser;
  auto network = openNetwork(loop, options.caFile, err);
  if (!network) return 1;
  platform::Platform platform{loop,  stage,    storage,      log,    permission,
                              sound, *network, networkWatch, browser};

  AppShell shell(platform, options.servers);
  ScriptBridge bridge(shell);
  platform::DriverHooks hooks;
  // The hooks hold references to the stage, sounds, network watch and browser, so those must stay
  // declared before the driver.
  hooks.shot = [&stage](const std::filesystem::path& file) {
    return platform::writePng(stage, file);
  };
  hooks.sounds = [&sound] { return sound.played(); };
  hooks.networkChange = [&networkWatch] { networkWatch.notify(); };
  hooks.opened = [&browser] { return browser.opened(); };
  platform::Driver driver(loop, stage, bridge, std::move(hooks), out, err);
  shell.launch();
  // The start step may already have asked to quit; the script is then not read at all.
  if (loop.quitting()) return loop.exitCode();
  return driver.run(script);
}

}  // namespace grade6
