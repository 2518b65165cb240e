#include "platform/movie/module_script.hpp"

#include <lua.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/movie/library_charges.hpp"
#include "platform/movie/script_watchdog.hpp"

// Lua reports errors with longjmp, which skips C++ destructors: in the functions below every
// call that may raise a Lua error happens while no object with a destructor is alive.

namespace platform {

namespace {

// The budget is checked every this many instructions.
constexpr int kHookStep = 1000;
// Bytes the state allocates during a call for the cost of one instruction: they are written in
// bulk, so a byte built costs less than a byte a library loop reads one at a time. An honest
// call builds far less; one that fills the memory cap again and again is stopped.
constexpr double kBuiltBytesPerInstruction = 64;
// Coordinates beyond this are refused: they only ever come from a broken script.
constexpr double kMaxCoordinate = 1e6;
// Longest error message kept for the log line.
constexpr std::size_t kMaxMessage = 300;

// The script API's callbacks: what the app calls when the script defines it, by name (the
// calls are Access's tables below).
enum class Callback { OnFrame, OnSecond, OnTap, OnDrop, OnEntry, Count };
constexpr const char* kCallbacks[] = {"on_frame", "on_second", "on_tap", "on_drop", "on_entry"};
static_assert(std::size(kCallbacks) == static_cast<std::size_t>(Callback::Count));

// Set and read on the loop's thread only, as script states are made there.
std::optional<std::int64_t> fixedSeed;
}  // namespace

// One call of a callback: which and its arguments, the object's name first when it has one,
// else the one number (a frame, seconds).
struct ModuleScript::Entry {
  Callback callback;
  int number = 0;
  const std::string* name = nullptr;
  const Point* at = nullptr;
  const std::string* text = nullptr;
};

namespace {

// Runs in protected mode: looking the callback up may run script code (a metatable on _G).
int callEntry(lua_State* state) {
  auto* entry = static_cast<const ModuleScript::Entry*>(lua_touserdata(state, 1));
  if (lua_getglobal(state, kCallbacks[static_cast<int>(entry->callback)]) != LUA_TFUNCTION)
    return 0;
  int arguments = 1;
  if (entry->name)
    lua_pushlstring(state, entry->name->data(), entry->name->size());
  else
    lua_pushinteger(state, entry->number);
  if (entry->at) {
    lua_pushnumber(state, entry->at->x);
    lua_pushnumber(state, entry->at->y);
    arguments += 2;
  }
  if (entry->text) {
    lua_pushlstring(state, entry->text->data(), entry->text->size());
    ++arguments;
  }
  lua_call(state, arguments, 0);
  return 0;
}

std::string errorText(lua_State* state) {
  std::size_t length = 0;
  const char* text =
      lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &length) : nullptr;
  if (!text) return "an error object that is not text";
  return std::string(text, std::min(length, kMaxMessage));
}

}  // namespace

struct ModuleScript::Access {
  // A binding's refusal stops the script; `what` names the call and `name` what it was given.
  static void refused(lua_State* state, const char* why, const char* what, const char* name) {
    if (why) luaL_error(state, "%s: %s \"%s\"", what, why, name);
  }
  static ModuleScript& self(lua_State* state) {
    return *static_cast<ModuleScript*>(lua_touserdata(state, lua_upvalueindex(1)));
  }
  // The script that owns the state, for functions whose upvalue holds something else.
  static ModuleScript& owner(lua_State* state) {
    void* script = nullptr;
    lua_getallocf(state, &script);
    return *static_cast<ModuleScript*>(script);
  }
  // The bindings, or a quiet end of the call when the script has been stopped or cut off. A
  // host call that unloads the module needs no check after it: detaching makes the very next
  // instruction fail.
  static ScriptBindings& enter(lua_State* state) {
    ModuleScript& script = self(state);
    if (script.stop_ != Stop::None) luaL_error(state, "stopped");
    return *script.bindings_;
  }
  static double coordinate(lua_State* state, int arg) {
    double v = luaL_checknumber(state, arg);
    if (!std::isfinite(v) || std::abs(v) > kMaxCoordinate)
      luaL_argerror(state, arg, "out of range");
    return v;
  }
  static const char* text(lua_State* state, int arg, std::size_t* length, bool optional) {
    const char* t =
        optional ? luaL_optlstring(state, arg, "", length) : luaL_checklstring(state, arg, length);
    if (*length > kMaxText) luaL_argerror(state, arg, "too long");
    return t;
  }
  static void checkRoom(lua_State* state, ScriptBindings& bindings, const char* name,
                        std::size_t length) {
    if (!bindings.canAdd(std::string_view(name, length)))
      luaL_error(state, "too many display objects");
  }

  static int frame(lua_State* state) {
    lua_pushinteger(state, enter(state).frame());
    return 1;
  }
  static int frames(lua_State* state) {
    lua_pushinteger(state, enter(state).frames());
    return 1;
  }
  static int stop(lua_State* state) {
    enter(state).stop();
    return 0;
  }
  static int play(lua_State* state) {
    enter(state).play();
    return 0;
  }
  static int go(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    double n = luaL_checknumber(state, 1);
    // The timeline clamps to its range; this keeps the value an int. NaN fails the test: frame 1.
    int frame = n >= 1 ? static_cast<int>(std::min(std::floor(n), 1e9)) : 1;
    bindings.go(frame);
    return 0;
  }
  static int button(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t nameLength = 0, labelLength = 0;
    const char* name = text(state, 1, &nameLength, false);
    Rect box{0, 0, coordinate(state, 4), coordinate(state, 5)};
    Point at{coordinate(state, 2), coordinate(state, 3)};
    const char* label = text(state, 6, &labelLength, true);
    checkRoom(state, bindings, name, nameLength);
    bindings.button(std::string(name, nameLength), {at.x, at.y, box.width, box.height},
                    std::string(label, labelLength));
    return 0;
  }
  static int label(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t nameLength = 0, textLength = 0;
    const char* name = text(state, 1, &nameLength, false);
    Point at{coordinate(state, 2), coordinate(state, 3)};
    const char* content = text(state, 4, &textLength, true);
    checkRoom(state, bindings, name, nameLength);
    bindings.label(std::string(name, nameLength), at, std::string(content, textLength));
    return 0;
  }
  static int picture(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t nameLength = 0, assetLength = 0;
    const char* name = text(state, 1, &nameLength, false);
    const char* asset = text(state, 2, &assetLength, false);
    Rect box{coordinate(state, 3), coordinate(state, 4), coordinate(state, 5),
             coordinate(state, 6)};
    checkRoom(state, bindings, name, nameLength);
    // The texts go before a refusal raises: a raise skips destructors.
    const char* why =
        bindings.picture(std::string(name, nameLength), std::string(asset, assetLength), box);
    refused(state, why, "movie.picture", asset);
    return 0;
  }
  static int move(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t length = 0;
    const char* name = text(state, 1, &length, false);
    Point at{coordinate(state, 2), coordinate(state, 3)};
    refused(state, bindings.move(std::string_view(name, length), at), "movie.move", name);
    return 0;
  }
  static int drag(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t length = 0;
    const char* name = text(state, 1, &length, false);
    bool on = lua_isnone(state, 2) || lua_toboolean(state, 2);
    refused(state, bindings.drag(std::string_view(name, length), on), "movie.drag", name);
    return 0;
  }
  static int entry(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t length = 0;
    const char* name = text(state, 1, &length, false);
    Rect box{coordinate(state, 2), coordinate(state, 3), coordinate(state, 4),
             coordinate(state, 5)};
    checkRoom(state, bindings, name, length);
    const char* why = bindings.entry(std::string(name, length), box);
    refused(state, why, "movie.entry", name);
    return 0;
  }
  static int sound(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t length = 0;
    const char* asset = text(state, 1, &length, false);
    refused(state, bindings.sound(std::string_view(asset, length)), "movie.sound", asset);
    return 0;
  }
  static int silence(lua_State* state) {
    enter(state).silence();
    return 0;
  }
  static int mark(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t length = 0, kindLength = 0;
    const char* name = text(state, 1, &length, false);
    const char* kind = text(state, 2, &kindLength, false);
    std::string_view k(kind, kindLength);
    ScriptBindings::Mark mark = k == "right"   ? ScriptBindings::Mark::Right
                                : k == "wrong" ? ScriptBindings::Mark::Wrong
                                               : ScriptBindings::Mark::None;
    if (k != "right" && k != "wrong" && k != "none")
      luaL_argerror(state, 2, "\"right\", \"wrong\" or \"none\" expected");
    refused(state, bindings.mark(std::string_view(name, length), mark), "movie.mark", name);
    return 0;
  }
  static int remove(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::size_t length = 0;
    const char* name = text(state, 1, &length, false);
    bindings.remove(std::string_view(name, length));
    return 0;
  }
  // Numbers (and text that reads as a number) pass as they are; anything else, a missing
  // argument or a value that is not finite counts as 0. Arguments past the eighth are ignored.
  static int evaluate(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    std::array<double, 8> values{};
    for (int i = 0; i < 8; ++i) {
      int isNumber = 0;
      lua_Number n = lua_tonumberx(state, i + 1, &isNumber);
      values[i] = isNumber && std::isfinite(n) ? n : 0;
    }
    bindings.evaluate(values);
    return 0;
  }
  static int home(lua_State* state) {
    enter(state).home();
    return 0;
  }
  // Whole seconds as an integer, so that the script can format them with %d.
  static int elapsed(lua_State* state) {
    double seconds = enter(state).elapsed();
    if (!std::isfinite(seconds)) seconds = 0;
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 1e15)
      lua_pushinteger(state, static_cast<lua_Integer>(seconds));
    else
      lua_pushnumber(state, seconds);
    return 1;
  }
  static int print(lua_State* state) {
    ScriptBindings& bindings = enter(state);
    int count = lua_gettop(state);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (int i = 1; i <= count; ++i) {
      if (i > 1) luaL_addchar(&buffer, '\t');
      luaL_tolstring(state, i, nullptr);
      luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    std::size_t length = 0;
    const char* line = lua_tolstring(state, -1, &length);
    bindings.print(std::string_view(line, std::min(length, kMaxText)));
    return 0;
  }

  // The script API's calls: the global functions and the tables "movie" and "app" the sandbox
  // registers, and nothing else of the app. ModuleScript::calls() reads them here.
  static constexpr luaL_Reg kGlobals[] = {{"print", &print}, {nullptr, nullptr}};
  static constexpr luaL_Reg kMovie[] = {
      {"frame", &frame},     {"frames", &frames}, {"stop", &stop},   {"play", &play},
      {"go", &go},           {"button", &button}, {"label", &label}, {"remove", &remove},
      {"picture", &picture}, {"move", &move},     {"drag", &drag},   {"entry", &entry},
      {"sound", &sound},     {"silence", &silence}, {"mark", &mark},   {nullptr, nullptr}};
  static constexpr luaL_Reg kApp[] = {
      {"evaluate", &evaluate}, {"home", &home}, {"elapsed", &elapsed}, {nullptr, nullptr}};
  static constexpr std::pair<const char*, const luaL_Reg*> kTables[] = {{"movie", kMovie},
                                                                        {"app", kApp}};

  static int openSandbox(lua_State* state) {
    auto* script = static_cast<ModuleScript*>(lua_touserdata(state, 1));
    luaL_requiref(state, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(state, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(state, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(state, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(state, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_settop(state, 1);
    if (fixedSeed) {
      lua_getglobal(state, LUA_MATHLIBNAME);
      lua_getfield(state, -1, "randomseed");
      lua_pushinteger(state, static_cast<lua_Integer>(*fixedSeed));
      lua_call(state, 1, 0);
      lua_settop(state, 1);
    }

    lua_pushglobaltable(state);
    for (const char* name : {"load", "loadfile", "dofile", "require", "collectgarbage"}) {
      lua_pushnil(state);
      lua_setfield(state, -2, name);
    }
    lua_pushlightuserdata(state, script);
    luaL_setfuncs(state, kGlobals, 1);

    lua_getfield(state, -1, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    chargeLibraries(state);

    for (auto [name, functions] : kTables) {
      lua_newtable(state);
      lua_pushlightuserdata(state, script);
      luaL_setfuncs(state, functions, 1);
      lua_setfield(state, -2, name);
    }
    return 0;
  }
};

std::vector<std::string> ModuleScript::calls() {
  std::vector<std::string> names;
  for (const luaL_Reg* call = Access::kGlobals; call->name; ++call) names.push_back(call->name);
  for (auto [table, functions] : Access::kTables)
    for (const luaL_Reg* call = functions; call->name; ++call)
      names.push_back(std::string(table) + "." + call->name);
  return names;
}

void ModuleScript::fixSeed(std::optional<std::int64_t> seed) {
  fixedSeed = seed;
}

std::vector<std::string> ModuleScript::callbacks() {
  return {std::begin(kCallbacks), std::end(kCallbacks)};
}

ModuleScript::ModuleScript(ScriptBindings& bindings, Limits limits)
    : bindings_(&bindings), limits_(limits) {}

ModuleScript::~ModuleScript() {
  if (!state_) return;
  // Finalizers the script left behind run inside lua_close; they get no instructions.
  halt(Stop::Closing);
  lua_close(state_);
}

Result<std::unique_ptr<ModuleScript>> ModuleScript::create(std::string_view source,
                                                           const std::string& chunkName,
                                                           ScriptBindings& bindings,
                                                           Limits limits) {
  std::unique_ptr<ModuleScript> script(new ModuleScript(bindings, limits));
  lua_State* state = lua_newstate(&ModuleScript::allocate, script.get());
  if (!state) return Error{"memory cap exceeded"};
  script->state_ = state;

  lua_pushcfunction(state, &Access::openSandbox);
  lua_pushlightuserdata(state, script.get());
  if (lua_pcall(state, 1, 0, 0) != LUA_OK) return Error{"memory cap exceeded"};

  // Text only: precompiled chunks can crash the interpreter.
  std::string name = "=" + chunkName;
  if (luaL_loadbufferx(state, source.data(), source.size(), name.c_str(), "t") != LUA_OK)
    return Error{"error: " + errorText(state)};
  lua_sethook(state, &ModuleScript::countHook, LUA_MASKCOUNT, kHookStep);
  return script;
}

Status ModuleScript::run() {
  assert(lua_gettop(state_) == 1 && "run() once, before any other call");
  return call(nullptr);
}

Status ModuleScript::onFrame(int frame) {
  Entry entry{Callback::OnFrame, frame};
  return call(&entry);
}

Status ModuleScript::onSecond(int seconds) {
  Entry entry{Callback::OnSecond, seconds};
  return call(&entry);
}

Status ModuleScript::onTap(const std::string& name) {
  Entry entry{Callback::OnTap, 0, &name};
  return call(&entry);
}

Status ModuleScript::onDrop(const std::string& name, Point at) {
  Entry entry{Callback::OnDrop, 0, &name, &at};
  return call(&entry);
}

Status ModuleScript::onEntry(const std::string& name, const std::string& text) {
  Entry entry{Callback::OnEntry, 0, &name, nullptr, &text};
  return call(&entry);
}

Status ModuleScript::call(const Entry* entry) {
  if (stop_ != Stop::None) return {};
  left_ = static_cast<double>(limits_.instructions);
  deadline_ = std::chrono::steady_clock::now() + limits_.time;
  const std::uint64_t watch =
      ScriptWatchdog::instance().watch(state_, &ModuleScript::countHook, deadline_);
  memoryRefused_ = false;
  inCall_ = true;
  int rc;
  if (!entry) {
    rc = lua_pcall(state_, 0, 0, 0);  // the compiled chunk, left on the stack by create()
  } else {
    lua_pushcfunction(state_, &callEntry);
    lua_pushlightuserdata(state_, const_cast<Entry*>(entry));
    rc = lua_pcall(state_, 1, 0, 0);
  }
  inCall_ = false;
  // The watchdog's hook runs at every instruction; a call that ended before it stopped anything
  // gets the usual count back.
  if (ScriptWatchdog::instance().unwatch(watch) && stop_ == Stop::None)
    lua_sethook(state_, &ModuleScript::countHook, LUA_MASKCOUNT, kHookStep);
  if (rc == LUA_OK) return {};

  std::string why;
  if (stop_ == Stop::Detached)
    why.clear();
  else if (stop_ == Stop::Budget)
    why = "instruction budget exhausted";
  else if (stop_ == Stop::Work)
    why = "work budget exhausted";
  else if (stop_ == Stop::Pattern)
    why = "pattern matching too costly";
  else if (stop_ == Stop::Time)
    why = "time budget exhausted";
  else if (rc == LUA_ERRMEM || memoryRefused_)
    why = "memory cap exceeded";
  else
    why = "error: " + errorText(state_);
  lua_settop(state_, 0);
  if (why.empty()) return {};
  return Error{why};
}

void ModuleScript::detach() {
  halt(Stop::Detached);
}

void ModuleScript::halt(Stop why) {
  if (stop_ == Stop::None || why == Stop::Detached || why == Stop::Closing) stop_ = why;
  // From now on every instruction fails, so no pcall in the script outlives the stop.
  if (state_) lua_sethook(state_, &ModuleScript::countHook, LUA_MASKCOUNT, 1);
}

void ModuleScript::countHook(lua_State* state, lua_Debug*) {
  void* self = nullptr;
  lua_getallocf(state, &self);
  auto* script = static_cast<ModuleScript*>(self);
  if (script->stop_ == Stop::None) {
    script->left_ -= kHookStep;
    if (script->left_ <= 0)
      script->halt(Stop::Budget);
    else if (std::chrono::steady_clock::now() >= script->deadline_)
      script->halt(Stop::Time);
    else
      return;
  }
  luaL_error(state, "stopped");
}

void ModuleScript::charge(lua_State* state, double instructions, Charge kind) {
  ModuleScript& script = Access::owner(state);
  if (script.stop_ == Stop::None) {
    if (instructions <= script.left_) {
      script.left_ -= instructions;
      return;
    }
    script.halt(kind == Charge::Pattern ? Stop::Pattern : Stop::Work);
  }
  luaL_error(state, "stopped");
}

double ModuleScript::workLeft(lua_State* state) {
  return std::max(Access::owner(state).left_, 0.0);
}

bool ModuleScript::chargeBuilt(std::size_t size) {
  if (stop_ == Stop::Detached || stop_ == Stop::Closing) return true;
  if (stop_ != Stop::None) return false;
  const double cost = static_cast<double>(size) / kBuiltBytesPerInstruction;
  if (cost > left_) {
    halt(Stop::Work);
    return false;
  }
  left_ -= cost;
  return true;
}

void* ModuleScript::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* script = static_cast<ModuleScript*>(self);
  std::size_t old = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    script->used_ -= old;
    return nullptr;
  }
  // Shrinking must never fail; growing fails past the cap, and the script sees an out-of-memory
  // error (after the collector has had its try).
  if (newSize > old) {
    if (script->used_ - old + newSize > script->limits_.memoryBytes) {
      script->memoryRefused_ = true;
      return nullptr;
    }
    // What a call builds is work too, charged before the bytes are written. A stopped script
    // gets no more, so that the library call under way cannot go on with its loop.
    if (script->inCall_ && !script->chargeBuilt(newSize)) return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (!grown) return nullptr;
  script->used_ = script->used_ - old + newSize;
  return grown;
}

}  // namespace platform
