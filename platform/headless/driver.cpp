#include "platform/headless/driver.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/display/controls.hpp"

namespace platform {

namespace {

using RealTime = std::chrono::steady_clock;
constexpr auto kRealTimeLimit = std::chrono::seconds(60);

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The numbers a command takes, each within its range; anything else (inf, nan, out of range)
// is a line the driver cannot parse.
struct Range {
  double min, max;
};
constexpr Range kSpanMs{0, 24.0 * 60 * 60 * 1000};  // advance, sleep, settle: up to a day
constexpr Range kDragOffset{-1e6, 1e6};             // drag DX DY, in stage pixels
constexpr Range kSwipeOffset{-1, 1};                // swipe: and only -1, 0 or 1

std::optional<double> number(const std::string& text, Range range) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value < range.min || value > range.max) return std::nullopt;
  return value;
}

std::string formatNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

// Milliseconds to the microsecond, without an exponent however long the machine has been up.
std::string formatMillis(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  return buffer;
}

// The keypad key that types a character of a number ('0'...'9', '.', '/', '-'), or empty.
std::string keyFor(char c) {
  if (c >= '0' && c <= '9') return std::string("key_") + c;
  if (c == '.') return "key_dot";
  if (c == '/') return "key_slash";
  if (c == '-') return "key_minus";
  return {};
}

}  // namespace

Driver::Driver(EventLoop& loop, Stage& stage, ScriptTarget& target, DriverHooks hooks,
               std::ostream& out, std::ostream& err)
    : loop_(loop), stage_(stage), target_(target), hooks_(std::move(hooks)), out_(out), err_(err) {}

int Driver::run(std::istream& script) {
  std::string line;
  for (int number = 1; std::getline(script, line); ++number)
    if (auto status = runLine(line, number)) return *status;
  return 0;
}

std::optional<int> Driver::runLine(const std::string& rawLine, int number) {
  if (loop_.quitting()) return loop_.exitCode();
  std::string line = rawLine.substr(0, rawLine.find('#'));
  auto words = splitWords(line);
  if (words.empty()) return std::nullopt;
  if (auto failure = execute(words)) {
    err_ << "line " << number << ": " << failure->message << " (" << rawLine << ")\n";
    return failure->status;
  }
  out_.flush();
  if (loop_.quitting()) return loop_.exitCode();
  return std::nullopt;
}

DisplayObject* Driver::resolve(const std::string& name, bool visibleOnly) const {
  // "panel_mc.back" names the back control inside the panel.
  DisplayObject* found = nullptr;
  std::istringstream parts(name);
  for (std::string part; std::getline(parts, part, '.');) {
    const Container* scope = found ? dynamic_cast<const Container*>(found) : &stage_.root();
    if (!scope) return nullptr;
    DisplayObject* match = nullptr;
    scope->forEachDescendant([&](DisplayObject& o) {
      if (o.name() == part && (!visibleOnly || o.visibleOnDisplay())) match = &o;
    });
    if (!match) return nullptr;
    found = match;
  }
  return found;
}

Driver::Outcome Driver::centreOf(const std::string& name, Point& centre) const {
  DisplayObject* control = resolve(name, true);
  if (!control) return Failure{1, "no visible control " + name};
  centre = control->localToGlobal(control->bounds().centre());
  return std::nullopt;
}

Driver::Outcome Driver::waitForQuiet() {
  auto deadline = RealTime::now() + kRealTimeLimit;
  loop_.deliverPosted();
  while (loop_.workInFlight() > 0 && !loop_.quitting()) {
    if (RealTime::now() > deadline) return Failure{1, "wait: still in flight after 60 s"};
    loop_.waitForPost(std::chrono::milliseconds(50));
    loop_.deliverPosted();
  }
  return std::nullopt;
}

// A held timeline on one tick is no sign of quiet: a handler subscribed on that tick may set it
// playing on the next (the loading percentage does), so the app must be quiet after two
// frame ticks in a row.
Driver::Outcome Driver::settle(Micros quietSpan) {
  auto deadline = RealTime::now() + kRealTimeLimit;
  int quietTicks = 0;
  while (quietTicks < 2) {
    if (auto failure = waitForQuiet()) return failure;
    if (loop_.quitting()) return std::nullopt;
    loop_.advanceOneFrame();
    if (loop_.quitting()) return std::nullopt;
    auto due = loop_.nextTimeoutDue();
    bool timeoutSoon = due && *due <= loop_.now() + quietSpan;
    bool quiet = target_.timelineHeld() && loop_.workInFlight() == 0 && !timeoutSoon;
    quietTicks = quiet ? quietTicks + 1 : 0;
    if (RealTime::now() > deadline) return Failure{1, "settle: the app did not settle in 60 s"};
  }
  return std::nullopt;
}

Driver::Outcome Driver::sleep(Micros span) {
  auto until = RealTime::now() + std::chrono::microseconds(span);
  for (auto now = RealTime::now(); now < until; now = RealTime::now()) {
    loop_.waitForPost(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) +
                      std::chrono::milliseconds(1));
    loop_.deliverPosted();
  }
  return std::nullopt;
}

Driver::Outcome Driver::printValue(const std::string& name) {
  if (auto value = target_.field(name)) {
    out_ << name << ' ' << *value << '\n';
    return std::nullopt;
  }
  DisplayObject* control = resolve(name, true);
  if (!control) control = resolve(name, false);
  if (!control) {
    out_ << name << " absent\n";
    return std::nullopt;
  }
  out_ << name << (control->visibleOnDisplay() ? " visible" : " hidden");
  if (auto* text = dynamic_cast<TextField*>(control)) out_ << " text=\"" << text->text() << '"';
  if (auto* clip = dynamic_cast<Clip*>(control)) out_ << " state=" << clip->state();
  if (auto* bar = dynamic_cast<ProgressBar*>(control))
    out_ << " progress=" << formatNumber(bar->fraction());
  out_ << " x=" << formatNumber(control->x()) << " y=" << formatNumber(control->y()) << '\n';
  return std::nullopt;
}

Driver::Outcome Driver::execute(const std::vector<std::string>& w) {
  const std::string& command = w[0];
  auto argCount = w.size() - 1;
  auto bad = [&](const std::string& usage) { return Failure{2, "usage: " + usage}; };
  auto millisArg = [&](std::size_t i) -> std::optional<Micros> {
    auto value = i < w.size() ? number(w[i], kSpanMs) : std::nullopt;
    if (!value) return std::nullopt;
    return millis(*value);
  };

  if (command == "advance") {
    auto span = argCount == 1 ? millisArg(1) : std::nullopt;
    if (!span) return bad("advance MS");
    loop_.advance(*span);
  } else if (command == "sleep") {
    auto span = argCount == 1 ? millisArg(1) : std::nullopt;
    if (!span) return bad("sleep MS");
    return sleep(*span);
  } else if (command == "wait") {
    if (argCount != 0) return bad("wait");
    return waitForQuiet();
  } else if (command == "settle") {
    auto span = argCount == 0 ? std::optional<Micros>(millis(10000)) : millisArg(1);
    if (argCount > 1 || !span) return bad("settle [MS]");
    return settle(*span);
  } else if (command == "tap" || command == "press") {
    if (argCount != 1) return bad(command + " NAME");
    Point centre;
    if (auto failure = centreOf(w[1], centre)) return failure;
    stage_.pointerDown(centre);
    if (command == "tap" && !loop_.quitting()) stage_.pointerUp(centre);
  } else if (command == "type") {
    if (argCount != 2) return bad("type NAME TEXT");
    std::vector<std::string> keys;
    for (char c : w[2]) {
      keys.push_back(keyFor(c));
      if (keys.back().empty()) return bad("type NAME TEXT, TEXT of digits and . / -");
    }
    keys.push_back("key_ok");
    keys.insert(keys.begin(), w[1]);
    for (const std::string& control : keys) {
      Point centre;
      if (auto failure = centreOf(control, centre)) return failure;
      stage_.pointerDown(centre);
      if (loop_.quitting()) break;
      stage_.pointerUp(centre);
      if (loop_.quitting()) break;
    }
  } else if (command == "release") {
    if (argCount != 1) return bad("release NAME");
    Point at = stage_.pointer();
    if (!stage_.pointerIsDown())
      if (auto failure = centreOf(w[1], at)) return failure;
    stage_.pointerUp(at);
  } else if (command == "drag") {
    auto dx = argCount == 3 ? number(w[2], kDragOffset) : std::nullopt;
    auto dy = argCount == 3 ? number(w[3], kDragOffset) : std::nullopt;
    if (!dx || !dy) return bad("drag NAME DX DY");
    if (!stage_.pointerIsDown()) {
      Point centre;
      if (auto failure = centreOf(w[1], centre)) return failure;
      stage_.pointerDown(centre);
    }
    Point start = stage_.pointer();
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
      stage_.pointerMove({start.x + *dx * i / kSteps, start.y + *dy * i / kSteps});
  } else if (command == "swipe") {
    auto offset = argCount == 1 ? number(w[1], kSwipeOffset) : std::nullopt;
    if (!offset || *offset != std::trunc(*offset)) return bad("swipe 1|-1|0");
    stage_.swipe(static_cast<int>(*offset));
  } else if (command == "key") {
    if (argCount != 1 || w[1] != "back") return bad("key back");
    stage_.pressKey(Key::Back);
  } else if (command == "call") {
    if (argCount < 1) return bad("call NAME [ARGS]");
    if (!target_.call(w[1], {w.begin() + 2, w.end()})) return Failure{1, "no operation " + w[1]};
  } else if (command == "network-change") {
    if (argCount != 0) return bad("network-change");
    if (hooks_.networkChange) hooks_.networkChange();
  } else if (command == "goto") {
    if (argCount != 1) return bad("goto LABEL");
    if (!target_.gotoLabel(w[1])) return Failure{1, "no screen labelled " + w[1]};
  } else if (command == "print") {
    if (argCount != 1) return bad("print screen|clock|opened|sounds|NAME");
    if (w[1] == "screen") {
      out_ << "screen " << target_.currentLabel() << '\n';
    } else if (w[1] == "clock") {
      // Real time, not app time: the system's monotonic clock, so that a script can time a wait
      // and a caller outside can set it against its own readings of the same clock.
      auto since = std::chrono::duration<double, std::milli>(RealTime::now().time_since_epoch());
      out_ << "clock " << formatMillis(since.count()) << '\n';
    } else if (w[1] == "opened") {
      if (hooks_.opened)
        for (const auto& url : hooks_.opened()) out_ << "opened " << url << '\n';
    } else if (w[1] == "sounds") {
      if (hooks_.sounds)
        for (const auto& name : hooks_.sounds()) out_ << "sound " << name << '\n';
    } else {
      return printValue(w[1]);
    }
  } else if (command == "shot") {
    if (argCount != 1) return bad("shot FILE.png");
    if (!hooks_.shot) return Failure{1, "shot: no renderer in this build"};
    if (auto status = hooks_.shot(w[1]); !status) return Failure{1, "shot: " + status.error()};
  } else {
    return Failure{2, "unknown command " + command};
  }
  return std::nullopt;
}

}  // namespace platform
