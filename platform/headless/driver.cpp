#include "platform/headless/driver.hpp"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/display/controls.hpp"
#include "platform/movie/module_script.hpp"

namespace platform {

namespace {

using RealTime = std::chrono::steady_clock;
constexpr auto kRealTimeLimit = std::chrono::seconds(60);

// Words apart by spaces; a word in double quotes may hold spaces ("2 1/3"). A quote left open
// runs to the end of the line.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[at]))) {
      ++at;
    } else if (line[at] == '"') {
      std::size_t end = line.find('"', at + 1);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      std::size_t end = at;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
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
constexpr Range kSeed{0, 9007199254740991};         // seed: a whole number a double holds exactly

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

// The keypad key that types a character of a number ('0'...'9', '.', '/', '-', and the space
// that ends a mixed number's whole part), or empty.
std::string keyFor(char c) {
  if (c >= '0' && c <= '9') return std::string("key_") + c;
  if (c == '.') return "key_dot";
  if (c == '/') return "key_slash";
  if (c == '-') return "key_minus";
  if (c == ' ') return "key_whole";
  return {};
}

}  // namespace

Driver::Driver(EventLoop& loop, Stage& stage, ScriptTarget& target, DriverHooks hooks,
               std::ostream& out, std::ostream& err)
    : loop_(loop), stage_(stage), target_(target), hooks_(std::move(hooks)), out_(out), err_(err) {}

Driver::~Driver() {
  ModuleScript::fixSeed(std::nullopt);
}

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

Driver::Outcome Driver::printTexts() {
  // In the order the screen's artwork made them, which is the order it is read in.
  stage_.root().forEachDescendant([&](DisplayObject& o) {
    auto* text = dynamic_cast<TextField*>(&o);
    if (text && !text->text().empty() && o.visibleOnDisplay())
      out_ << "text " << o.name() << " \"" << text->text() << "\"\n";
  });
  return std::nullopt;
}

// The commands, each with the form its line takes (told when a line does not fit it) and what
// it does. A command's words are its name and then its arguments.
struct Driver::Commands {
  struct Line {
    const std::vector<std::string>& words;
    std::string_view usage;

    std::size_t arguments() const { return words.size() - 1; }
    Failure bad() const { return bad(usage); }
    Failure bad(std::string_view form) const { return Failure{2, "usage: " + std::string(form)}; }
    // Argument `i` as a span of app time in milliseconds.
    std::optional<Micros> millisAt(std::size_t i) const {
      auto value = i < words.size() ? number(words[i], kSpanMs) : std::nullopt;
      if (!value) return std::nullopt;
      return millis(*value);
    }
  };
  struct Command {
    std::string_view name;
    std::string_view usage;
    Outcome (*run)(Driver& driver, const Line& line);
  };

  static Outcome advance(Driver& d, const Line& line) {
    auto span = line.arguments() == 1 ? line.millisAt(1) : std::nullopt;
    if (!span) return line.bad();
    d.loop_.advance(*span);
    return std::nullopt;
  }
  static Outcome sleep(Driver& d, const Line& line) {
    auto span = line.arguments() == 1 ? line.millisAt(1) : std::nullopt;
    if (!span) return line.bad();
    return d.sleep(*span);
  }
  static Outcome wait(Driver& d, const Line& line) {
    if (line.arguments() != 0) return line.bad();
    return d.waitForQuiet();
  }
  static Outcome settle(Driver& d, const Line& line) {
    auto span = line.arguments() == 0 ? std::optional<Micros>(millis(10000)) : line.millisAt(1);
    if (line.arguments() > 1 || !span) return line.bad();
    return d.settle(*span);
  }
  static Outcome tap(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    Point centre;
    if (auto failure = d.centreOf(line.words[1], centre)) return failure;
    d.stage_.pointerDown(centre);
    if (!d.loop_.quitting()) d.stage_.pointerUp(centre);
    return std::nullopt;
  }
  static Outcome press(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    Point centre;
    if (auto failure = d.centreOf(line.words[1], centre)) return failure;
    d.stage_.pointerDown(centre);
    return std::nullopt;
  }
  static Outcome type(Driver& d, const Line& line) {
    if (line.arguments() != 2) return line.bad();
    std::vector<std::string> keys;
    for (char c : line.words[2]) {
      keys.push_back(keyFor(c));
      if (keys.back().empty()) return line.bad("type NAME TEXT, TEXT of digits, spaces and . / -");
    }
    keys.push_back("key_ok");
    keys.insert(keys.begin(), line.words[1]);
    for (const std::string& control : keys) {
      Point centre;
      if (auto failure = d.centreOf(control, centre)) return failure;
      d.stage_.pointerDown(centre);
      if (d.loop_.quitting()) break;
      d.stage_.pointerUp(centre);
      if (d.loop_.quitting()) break;
    }
    return std::nullopt;
  }
  static Outcome release(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    Point at = d.stage_.pointer();
    if (!d.stage_.pointerIsDown())
      if (auto failure = d.centreOf(line.words[1], at)) return failure;
    d.stage_.pointerUp(at);
    return std::nullopt;
  }
  static Outcome drag(Driver& d, const Line& line) {
    auto dx = line.arguments() == 3 ? number(line.words[2], kDragOffset) : std::nullopt;
    auto dy = line.arguments() == 3 ? number(line.words[3], kDragOffset) : std::nullopt;
    if (!dx || !dy) return line.bad();
    if (!d.stage_.pointerIsDown()) {
      Point centre;
      if (auto failure = d.centreOf(line.words[1], centre)) return failure;
      d.stage_.pointerDown(centre);
    }
    Point start = d.stage_.pointer();
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i)
      d.stage_.pointerMove({start.x + *dx * i / kSteps, start.y + *dy * i / kSteps});
    return std::nullopt;
  }
  static Outcome swipe(Driver& d, const Line& line) {
    auto offset = line.arguments() == 1 ? number(line.words[1], kSwipeOffset) : std::nullopt;
    if (!offset || *offset != std::trunc(*offset)) return line.bad();
    d.stage_.swipe(static_cast<int>(*offset));
    return std::nullopt;
  }
  static Outcome key(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    const std::string& name = line.words[1];
    if (name == "back")
      d.stage_.pressKey(Key::Back);
    else if (name == "erase")
      d.stage_.pressKey(Key::Erase);
    else if (name == "enter")
      d.stage_.pressKey(Key::Enter);
    else
      return line.bad();
    return std::nullopt;
  }
  // Characters typed on the keyboard, as its layout gives them ("۲ ۱/۳"), in one text event.
  static Outcome keys(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    d.stage_.pressKey(Key::Text, line.words[1]);
    return std::nullopt;
  }
  static Outcome call(Driver& d, const Line& line) {
    if (line.arguments() < 1) return line.bad();
    const auto& w = line.words;
    if (!d.target_.call(w[1], {w.begin() + 2, w.end()})) return Failure{1, "no operation " + w[1]};
    return std::nullopt;
  }
  // Every module opened from here on starts math.random from this seed.
  static Outcome seed(Driver&, const Line& line) {
    auto value = line.arguments() == 1 ? number(line.words[1], kSeed) : std::nullopt;
    if (!value || *value != std::trunc(*value)) return line.bad();
    ModuleScript::fixSeed(static_cast<std::int64_t>(*value));
    return std::nullopt;
  }
  static Outcome networkChange(Driver& d, const Line& line) {
    if (line.arguments() != 0) return line.bad();
    if (d.hooks_.networkChange) d.hooks_.networkChange();
    return std::nullopt;
  }
  static Outcome gotoLabel(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    if (!d.target_.gotoLabel(line.words[1]))
      return Failure{1, "no screen labelled " + line.words[1]};
    return std::nullopt;
  }
  static Outcome print(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    const std::string& what = line.words[1];
    if (what == "screen") {
      d.out_ << "screen " << d.target_.currentLabel() << '\n';
    } else if (what == "clock") {
      // Real time, not app time: the system's monotonic clock, so that a script can time a wait
      // and a caller outside can set it against its own readings of the same clock.
      auto since = std::chrono::duration<double, std::milli>(RealTime::now().time_since_epoch());
      d.out_ << "clock " << formatMillis(since.count()) << '\n';
    } else if (what == "opened") {
      if (d.hooks_.opened)
        for (const auto& url : d.hooks_.opened()) d.out_ << "opened " << url << '\n';
    } else if (what == "texts") {
      return d.printTexts();
    } else if (what == "sounds") {
      if (d.hooks_.sounds)
        for (const auto& name : d.hooks_.sounds()) d.out_ << "sound " << name << '\n';
    } else {
      return d.printValue(what);
    }
    return std::nullopt;
  }
  static Outcome shot(Driver& d, const Line& line) {
    if (line.arguments() != 1) return line.bad();
    if (!d.hooks_.shot) return Failure{1, "shot: no renderer in this build"};
    if (auto status = d.hooks_.shot(line.words[1]); !status)
      return Failure{1, "shot: " + status.error()};
    return std::nullopt;
  }

  static constexpr Command kTable[] = {
      {"advance", "advance MS", &advance},
      {"sleep", "sleep MS", &sleep},
      {"wait", "wait", &wait},
      {"settle", "settle [MS]", &settle},
      {"tap", "tap NAME", &tap},
      {"press", "press NAME", &press},
      {"type", "type NAME TEXT", &type},
      {"release", "release NAME", &release},
      {"drag", "drag NAME DX DY", &drag},
      {"swipe", "swipe 1|-1|0", &swipe},
      {"key", "key back|erase|enter", &key},
      {"keys", "keys TEXT", &keys},
      {"call", "call NAME [ARGS]", &call},
      {"seed", "seed N", &seed},
      {"network-change", "network-change", &networkChange},
      {"goto", "goto LABEL", &gotoLabel},
      {"print", "print screen|texts|clock|opened|sounds|NAME", &print},
      {"shot", "shot FILE.png", &shot},
  };
};

Driver::Outcome Driver::execute(const std::vector<std::string>& words) {
  for (const Commands::Command& command : Commands::kTable)
    if (command.name == words[0]) return command.run(*this, {words, command.usage});
  return Failure{2, "unknown command " + words[0]};
}

}  // namespace platform
