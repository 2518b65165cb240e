#pragma once
// One run of the app in the real window: the real clock, SDL_mixer sounds, the desktop's
// browser opener and the system's network-change watch.

#include <functional>
#include <iosfwd>

#include "app/headless_run.hpp"

namespace platform {
class DesktopWindow;
class Stage;
}  // namespace platform

namespace grade6 {

class AppShell;

// A run has the same settings with or without a window, and one of the window's own.
struct DesktopOptions : HeadlessOptions {
  // The debug log goes to standard error too, not only to its file in the private storage.
  bool verbose = false;
};

// The debug log's file in the private storage, with the one before it beside it (".1").
inline constexpr const char* kLogFile = "log/grade6.log";

// Exit status of a run that found no display to open its window on.
inline constexpr int kNoDisplay = 69;

struct DesktopHooks {
  // After each frame tick's input and frame, on the loop's thread (tests drive the window here).
  std::function<void(AppShell&, platform::Stage&, platform::DesktopWindow&)> frameDone;
};

// Opens the window and runs the app until it quits; returns its exit status, or kNoDisplay,
// having said so on `err`, when there is no display. What goes wrong around the app (no audio
// device, no network watch, no log file) is one line each on `err`; the debug log goes to its
// file, and to `err` only when verbose.
int runDesktop(const DesktopOptions& options, DesktopHooks hooks, std::ostream& err);

}  // namespace grade6
