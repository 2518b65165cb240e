#include "app/desktop_run.hpp"

#include <iostream>
#include <optional>

#include "app/app_shell.hpp"
#include "art/art_kit.hpp"
#include "platform/desktop/desktop_window.hpp"
#include "platform/log/log_file.hpp"
#include "platform/net/netlink_network_watch.hpp"
#include "platform/platform.hpp"
#include "platform/sound/late_sound_player.hpp"
#include "platform/sound/sdl_sound_player.hpp"

namespace grade6 {

int runDesktop(const DesktopOptions& options, DesktopHooks hooks, std::ostream& err) {
  platform::RealClock clock;
  platform::EventLoop loop(clock);
  // Declared before the stage, so that a module still shown when the app quits releases its
  // sounds into a player that is still there.
  std::optional<platform::LateSoundPlayer> sound;
  platform::Stage stage(loop, art::kStageWidth, art::kStageHeight);
  auto window = platform::DesktopWindow::create(loop, stage, "grade6");
  if (!window) {
    err << "grade6: there is no display to open the window on (" << window.error()
        << "); grade6 --headless runs the app without one\n";
    return kNoDisplay;
  }
  // Opened beside the first frames; a sound asked for before the device is open is not played.
  // Only once the window is there: the audio's start on its thread beside the video's start, or
  // beside its undoing when there is no display, could hang the app or leave memory behind.
  sound.emplace(
      loop,
      [install = options.install] { return platform::SdlSoundPlayer::createOnOwnThread(install); },
      [&err](const std::string& why) { err << "grade6: " << why << "; sounds stay silent\n"; });
  // The window goes before the sound player: the opening must have ended by then, or the media
  // library's shutdown with the window would race the audio's start on its thread.
  struct OpeningEndsBeforeTheWindow {
    std::optional<platform::LateSoundPlayer>& sound;
    ~OpeningEndsBeforeTheWindow() { sound->finishOpening(); }
  } openingEndsFirst{sound};

  platform::Storage storage(options.storage, options.install);
  platform::DebugLog log;
  auto logFile = platform::LogFile::open(storage.privatePath(kLogFile));
  if (!logFile) err << "grade6: " << logFile.error() << "; the debug log is not kept\n";
  log.setSink([&err, file = logFile ? logFile.value().get() : nullptr,
               verbose = options.verbose](std::string_view line) {
    if (file) (void)file->write(line);
    if (verbose) err << line << '\n';
  });
  platform::ScriptedPermission permission(loop, options.permission);

  std::unique_ptr<platform::NetworkWatch> networkWatch;
  if (auto netlink = platform::NetlinkNetworkWatch::create(loop)) {
    networkWatch = std::move(netlink.value());
  } else {
    err << "grade6: " << netlink.error() << "; network changes go unnoticed\n";
    networkWatch = std::make_unique<platform::ManualNetworkWatch>();
  }

  platform::DesktopBrowser browser;
  auto network = openNetwork(loop, options.caFile, err);
  if (!network) return 1;
  platform::Platform platform{loop,   stage,    storage,       log,    permission,
                              *sound, *network, *networkWatch, browser};

  AppShell shell(platform, options.servers);
  if (hooks.frameDone)
    window.value()->setFrameDone([&shell, &stage, &win = *window.value(),
                                  hook = std::move(hooks.frameDone)] { hook(shell, stage, win); });
  shell.launch();
  if (loop.quitting()) return loop.exitCode();
  return loop.run();
}

}  // namespace grade6
