#pragma once
// A module's script: Lua 5.4 in a sandbox of its own. The sandbox has the base functions
// without load, loadfile, dofile, require and collectgarbage (print writes to the debug log),
// and the string (without string.dump), table, math and utf8 libraries; no io, os, package,
// debug or coroutine. Only text chunks are accepted, never precompiled ones.
//
// Every call into the script (its top level, on_frame, on_second, on_tap, on_drop, on_entry) has a
// budget of work and of real time, and the whole state a memory cap. A call that errors, runs out
// of work, time or memory fails with the reason; the owner then drops the script. A script cannot
// catch its own stop: once a limit is hit every further instruction fails too, so a pcall in the
// script does not save it.
//
// The work is counted in interpreter instructions, and library calls that loop in C are charged
// what they do in the same unit before they run (library_charges.hpp): bytes scanned, copied or
// built, elements moved, compared or pushed, and pattern matching its worst case
// (pattern_cost.hpp). Every byte the state allocates during a call is charged as built. A call
// that would cost more than is left stops the script as the instruction budget does. The real
// time is a backstop, checked every 1000 instructions and, once the deadline passes, at the very
// next one (script_watchdog.hpp): work the charges do not see (a comparison of long texts, say)
// holds the loop at most the time budget and one instruction longer.
//
// What the script reaches of the outside is the ScriptBindings it is given: its module's
// timeline and display objects, the two entry points into the app and the time the app counts.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/geometry.hpp"
#include "platform/result.hpp"

typedef struct lua_State lua_State;
struct lua_Debug;

namespace platform {

class ScriptBindings {
 public:
  virtual ~ScriptBindings() = default;
  virtual int frame() const = 0;
  virtual int frames() const = 0;
  virtual void stop() = 0;
  virtual void play() = 0;
  virtual void go(int frame) = 0;
  // False when one more display object would pass the module's limit.
  virtual bool canAdd(std::string_view name) const = 0;
  virtual void button(const std::string& name, Rect box, const std::string& label) = 0;
  virtual void label(const std::string& name, Point at, const std::string& text) = 0;
  virtual void remove(std::string_view name) = 0;
  // The calls below return null when done and otherwise what keeps them from being done (a
  // text that lives as long as the program), which stops the script with the name given.
  virtual const char* picture(const std::string& name, const std::string& asset, Rect box) = 0;
  virtual const char* move(std::string_view name, Point at) = 0;
  virtual const char* drag(std::string_view name, bool on) = 0;
  virtual const char* entry(const std::string& name, Rect box) = 0;
  virtual const char* sound(std::string_view asset) = 0;
  // Stops every sound of the module that is playing, its answer sounds among them.
  virtual void silence() = 0;
  enum class Mark { Right, Wrong, None };
  virtual const char* mark(std::string_view name, Mark mark) = 0;
  virtual void evaluate(const std::array<double, 8>& values) = 0;
  virtual void home() = 0;
  virtual double elapsed() const = 0;
  virtual void print(std::string_view text) = 0;
};

class ModuleScript {
 public:
  struct Limits {
    std::size_t memoryBytes = 8u << 20;
    std::int64_t instructions = 1'000'000;
    // Far above what an honest call needs, even in a debug build on a loaded machine.
    std::chrono::milliseconds time{250};
  };
  // Bytes a library loop scans or copies one at a time for the cost of one instruction.
  static constexpr double kBytesPerInstruction = 16;
  // Longest name, label or text the script may hand over, in bytes.
  static constexpr std::size_t kMaxText = 4096;

  // A fresh sandbox with `source` compiled (not yet run); fails on a syntax error, a binary chunk
  // or when the cap does not even hold the sandbox. `chunkName` names the chunk in messages.
  static Result<std::unique_ptr<ModuleScript>> create(std::string_view source,
                                                      const std::string& chunkName,
                                                      ScriptBindings& bindings, Limits limits);
  ~ModuleScript();
  ModuleScript(const ModuleScript&) = delete;
  ModuleScript& operator=(const ModuleScript&) = delete;

  // The script API by name, read from what the sandbox registers and calls: every call
  // ("print", "movie.frame", ..., "app.elapsed") and every callback ("on_frame", ...). Whatever
  // must name the whole API (its docs, the fuzzer's dictionary and seeds) is checked against
  // these.
  static std::vector<std::string> calls();
  static std::vector<std::string> callbacks();

  // The seed of math.random in every script state made from now on; none (the default): Lua's
  // own, different at each opening. Fixed, a walk through an exercise that shuffles its
  // questions and choices goes the same way each time (the headless driver's `seed`).
  static void fixSeed(std::optional<std::int64_t> seed);

  // Runs the chunk's top level; call once.
  Status run();
  // Calls the script's on_frame(n) / on_second(s) / on_tap(name) / on_drop(name, x, y) /
  // on_entry(name, text) if it defines them.
  Status onFrame(int frame);
  Status onSecond(int seconds);
  Status onTap(const std::string& name);
  Status onDrop(const std::string& name, Point at);
  Status onEntry(const std::string& name, const std::string& text);

  // Cuts the script off its bindings: the call under way (if any) ends at its next instruction
  // or API call, quietly, and the bindings are never used again. The owner detaches a script
  // whose module is unloaded while the script is running, and drops it once the call returns.
  void detach();
  bool detached() const { return stop_ == Stop::Detached; }

  // For the library wrappers: charges `instructions` of work to the call under way before the
  // library does it. When more is asked than is left, the script is stopped for good and the
  // wrapper's C call raises (it does not return).
  enum class Charge { Library, Pattern };
  static void charge(lua_State* state, double instructions, Charge kind = Charge::Library);
  // What the call under way has left, for estimates that stop counting past it.
  static double workLeft(lua_State* state);

  // For the C functions of this file.
  struct Access;
  struct Entry;

 private:
  enum class Stop { None, Budget, Work, Pattern, Time, Detached, Closing };

  ModuleScript(ScriptBindings& bindings, Limits limits);
  Status call(const Entry* entry);
  void halt(Stop why);
  bool chargeBuilt(std::size_t size);
  static void* allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
  static void countHook(lua_State* state, ::lua_Debug* debug);

  ScriptBindings* bindings_;
  Limits limits_;
  std::size_t used_ = 0;
  double left_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  bool inCall_ = false;
  bool memoryRefused_ = false;
  Stop stop_ = Stop::None;
  lua_State* state_ = nullptr;
};

}  // namespace platform
