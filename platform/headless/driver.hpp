#pragma once
// The headless driver: runs the app on the manual clock from a script of commands, one per
// line, '#' starting a comment. It prints only what `print` asks for; the debug log goes to
// standard error. Exit status: 0 at the end of the script, 2 for a line it cannot parse (a
// number outside its command's range too), 1 for a command that cannot be carried out (a
// control that is not on the display, a wait that does not end), and the app's own exit status
// when the app quits.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/stage.hpp"
#include "platform/headless/script_target.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/result.hpp"

namespace platform {

// The optional pieces a driver can reach; each may be left empty.
struct DriverHooks {
  std::function<Status(const std::filesystem::path&)> shot;
  std::function<void()> networkChange;
  std::function<std::vector<std::string>()> opened;
  std::function<std::vector<std::string>()> sounds;
};

class Driver {
 public:
  Driver(EventLoop& loop, Stage& stage, ScriptTarget& target, DriverHooks hooks, std::ostream& out,
         std::ostream& err);
  // Leaves the modules opened after it to Lua's own seeding again.
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs every line of `script`; returns the exit status.
  int run(std::istream& script);
  // Runs one line (1-based number for messages); none while the script should go on.
  std::optional<int> runLine(const std::string& line, int number);

 private:
  struct Failure {
    int status;
    std::string message;
  };
  using Outcome = std::optional<Failure>;

  // The table of commands and what each does (driver.cpp).
  struct Commands;

  Outcome execute(const std::vector<std::string>& words);
  Outcome waitForQuiet();
  Outcome settle(Micros quietSpan);
  Outcome sleep(Micros span);
  Outcome printValue(const std::string& name);
  // Every text shown on the stage, one a line.
  Outcome printTexts();
  DisplayObject* resolve(const std::string& name, bool visibleOnly) const;
  Outcome centreOf(const std::string& name, Point& centre) const;

  EventLoop& loop_;
  Stage& stage_;
  ScriptTarget& target_;
  DriverHooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace platform
