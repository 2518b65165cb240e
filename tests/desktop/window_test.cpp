// The app in its real window under a virtual X server: it reaches the main menu, shows it
// letterboxed in a window of another shape, and a click on a planet, posted as a window event,
// opens that planet's subject screen. The terminal stays quiet while the debug log goes to its
// file in the private storage.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_shell.hpp"
#include "app/desktop_run.hpp"
#include "platform/desktop/desktop_window.hpp"
#include "platform/render/surface.hpp"
#include "tests/support/closed_port.hpp"
#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// An X server of its own, on the display number it picks itself (-displayfd), so that tests
// running alongside never share one.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const fs::path& xvfb) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {xvfb.c_str(),   "-displayfd", fd.c_str(), "-screen", "0",
                          "1920x1080x24", "-nolisten",  "tcp",      nullptr};
    if (posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    for (char c; pid_ > 0;) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 30'000) <= 0 || ::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // empty: it did not start

 private:
  pid_t pid_ = -1;
  std::string name_;
};

void pushClick(platform::Point at) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.button.type = type;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = 1;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(std::lround(at.x));
    e.button.y = static_cast<int>(std::lround(at.y));
    SDL_PushEvent(&e);
  }
}

void pushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

int distinctColours(const platform::Surface& s) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < s.height(); y += 7)
    for (int x = 0; x < s.width(); x += 7) colours.insert(s.pixel(x, y));
  return static_cast<int>(colours.size());
}

struct LeaksUnwatched {
#if defined(__SANITIZE_ADDRESS__)
  LeaksUnwatched() {
    __lsan_disable();
  }
  ~LeaksUnwatched() {
    __lsan_enable();
  }
#endif
};

constexpr std::uint32_t kBlack = 0xff000000;

TEST(WindowTest, AClickOnAPlanetInTheLetterboxedWindowOpensItsSubjectScreen) {
  fs::path xvfb = findOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  VirtualDisplay display(xvfb);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  // The session bus connection that SDL's video opens and the GL driver keep allocations for
  // the whole process, not ours to free; once the driver is unloaded the leak checker cannot
  // even name them. So the test opens both first, unwatched, and holds the driver loaded.
  {
    [[maybe_unused]] LeaksUnwatched unwatched;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
  }

  // Packs in place, so planets answer taps; servers that refuse at once, so nothing waits.
  g6test::TempDir dir;
  g6test::ClosedPort closed;
  fs::create_directories(dir.path() / "private/orvin/grd06/tizer");
  fs::create_directories(dir.path() / "private/orvin/grd06/tashvigh");
  fs::create_directories(dir.path() / "install/db");
  fs::copy_file(G6_SHIPPED_DB, dir.path() / "install/db/vemo.idf");
  grade6::DesktopOptions options;
  options.storage = dir.path() / "private";
  options.install = dir.path() / "install";
  std::string refused = "127.0.0.1:" + std::to_string(closed.port());
  options.servers = {refused, refused, refused};
  options.caFile = "";

  const fs::path shots = G6_WINDOW_SHOTS;
  enum class Step { ReachMenu, Letterbox, OpenPlanet, Done } step = Step::ReachMenu;
  int framesOnMenu = 0, framesResized = 0, shownAtRest = 0, shownOverASecond = -1;
  Clock::time_point clickedAt;
  std::string failure;
  const auto started = Clock::now();
  grade6::DesktopHooks hooks;
  hooks.frameDone = [&](grade6::AppShell& shell, platform::Stage& stage,
                        platform::DesktopWindow& window) {
    if (step == Step::Done) return;
    if (Clock::now() - started > std::chrono::seconds(120)) {
      failure = "timed out on screen \"" + shell.currentLabel() + "\"";
      step = Step::Done;
      pushQuit();
      return;
    }
    switch (step) {
      case Step::ReachMenu:
        // A second on the menu lets the carousel come to rest.
        if (shell.currentLabel() != "maina" || shell.field("packsReady") != "true") return;
        if (++framesOnMenu == 30) shownAtRest = window.framesShown();
        if (framesOnMenu < 60) return;
        shownOverASecond = window.framesShown() - shownAtRest;
        if (auto written = window.writePng(shots / "window-main-menu.png"); !written) {
          failure = written.error();
          step = Step::Done;
          pushQuit();
          return;
        }
        SDL_SetWindowSize(SDL_GetWindowFromID(1), 1600, 600);
        step = Step::Letterbox;
        return;
      case Step::Letterbox:
        if (std::fabs(window.letterbox().area.height - 600) > 0.5 || ++framesResized < 10) return;
        if (auto written = window.writePng(shots / "window-letterboxed.png"); !written) {
          failure = written.error();
          step = Step::Done;
          pushQuit();
          return;
        }
        // Off the planet's centre, so that a point not mapped through the letterbox misses it.
        if (auto* planet = stage.findVisible("PLANET1"))
          pushClick(window.letterbox().toWindow(planet->localToGlobal({140, 0})));
        else
          failure = "no PLANET1 on the main menu";
        clickedAt = Clock::now();
        step = Step::OpenPlanet;
        return;
      case Step::OpenPlanet:
        if (failure.empty() && shell.currentLabel() != "PLANET1" &&
            Clock::now() - clickedAt > std::chrono::seconds(20))
          failure = "the click left the app on \"" + shell.currentLabel() + "\"";
        if (!failure.empty() || shell.currentLabel() == "PLANET1") {
          step = Step::Done;
          pushQuit();
        }
        return;
      case Step::Done:
        return;
    }
  };

  // A log that earlier runs left just short of its bound of 256 KiB.
  const fs::path logPath = options.storage / grade6::kLogFile;
  const std::string earlier(256 * 1024 - 64, '.');
  fs::create_directories(logPath.parent_path());
  std::ofstream(logPath) << earlier << '\n';

  std::ostringstream terminal;
  EXPECT_EQ(grade6::runDesktop(options, std::move(hooks), terminal), 0);
  EXPECT_EQ(failure, "");
  // Only what goes wrong around the app reaches the terminal, one line each: here no audio
  // device, perhaps no network watch. The debug log is in its file, none of it on the terminal.
  std::istringstream said(terminal.str());
  for (std::string line; std::getline(said, line);)
    EXPECT_TRUE(line.starts_with("grade6: ") && (line.ends_with("; sounds stay silent") ||
                                                 line.ends_with("; network changes go unnoticed")))
        << line;
  std::ifstream logFile(options.storage / grade6::kLogFile);
  std::vector<std::string> logged;
  for (std::string line; std::getline(logFile, line);) logged.push_back(line);
  EXPECT_GT(logged.size(), 3u);
  EXPECT_NE(std::find(logged.begin(), logged.end(), " DB file Exists"), logged.end());
  // The log filled up and moved aside, the lines before it kept, and neither is past its bound.
  std::ifstream older(logPath.string() + ".1");
  std::string first;
  EXPECT_TRUE(std::getline(older, first) && first == earlier);
  std::error_code error;
  EXPECT_LE(fs::file_size(logPath.string() + ".1", error), 256u * 1024) << error.message();
  EXPECT_LT(fs::file_size(logPath), earlier.size());
  // A second of a menu at rest changes no pixel, so no frame is put on the screen.
  EXPECT_EQ(shownOverASecond, 0);

  // The menu as drawn, and the same in a wide window: the stage scaled to 833 x 600 in the
  // middle, black bars left and right.
  auto menu = platform::Surface::readPng(shots / "window-main-menu.png");
  ASSERT_TRUE(menu) << menu.error();
  EXPECT_EQ(menu.value()->width(), 1000);
  EXPECT_EQ(menu.value()->height(), 720);
  EXPECT_GT(distinctColours(*menu.value()), 10);
  auto boxed = platform::Surface::readPng(shots / "window-letterboxed.png");
  ASSERT_TRUE(boxed) << boxed.error();
  const platform::Surface& b = *boxed.value();
  ASSERT_EQ(b.width(), 1600);
  ASSERT_EQ(b.height(), 600);
  for (int y : {0, 300, 599}) {
    EXPECT_EQ(b.pixel(5, y), kBlack) << y;
    EXPECT_EQ(b.pixel(380, y), kBlack) << y;
    EXPECT_EQ(b.pixel(1219, y), kBlack) << y;
    EXPECT_EQ(b.pixel(1594, y), kBlack) << y;
  }
  int drawnColumns = 0;
  for (int x = 386; x < 1214; x += 4)
    if (b.pixel(x, 20) != kBlack || b.pixel(x, 300) != kBlack) ++drawnColumns;
  EXPECT_GT(drawnColumns, 150);

  // Verbose, a second run to the menu puts the debug log on the terminal as well as in its file.
  options.verbose = true;
  grade6::DesktopHooks toMenu;
  bool quitting = false;
  toMenu.frameDone = [&](grade6::AppShell& shell, platform::Stage&, platform::DesktopWindow&) {
    if (quitting) return;
    if (shell.currentLabel() == "maina" || Clock::now() - started > std::chrono::seconds(180)) {
      quitting = true;
      pushQuit();
    }
  };
  std::ostringstream verbose;
  EXPECT_EQ(grade6::runDesktop(options, std::move(toMenu), verbose), 0);
  EXPECT_NE(verbose.str().find("\n DB file Exists\n"), std::string::npos) << verbose.str();
  std::ifstream again(options.storage / grade6::kLogFile);
  std::size_t lines = 0;
  for (std::string line; std::getline(again, line);) ++lines;
  EXPECT_GT(lines, logged.size());
}

}  // namespace
