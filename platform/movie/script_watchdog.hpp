#pragma once
// The real-time backstop of module scripts, seen from outside the script's thread. The count hook
// checks a call's deadline every so many instructions, but one instruction can do much work in C
// that no charge sees (comparing two long texts full of zero bytes with `<` takes milliseconds),
// so a thousand of them could hold the loop for seconds between two checks. The watchdog's one
// thread waits for the earliest deadline of the calls under way and, when one passes, sets that
// state's hook to run at its very next instruction, where the hook stops the call. That is how
// the interpreter is interrupted from a signal handler too: setting the hook only sets a few
// fields, and the interpreter picks them up between instructions.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

typedef struct lua_State lua_State;
struct lua_Debug;

namespace platform {

class ScriptWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  using Hook = void (*)(lua_State*, lua_Debug*);

  // The one watchdog of the process, started on first use.
  static ScriptWatchdog& instance();
  ~ScriptWatchdog();

  // From the start of a call until it returns, `state` is watched: once `deadline` passes, its
  // count hook is set to `hook` at every instruction. The returned ticket ends the watch.
  std::uint64_t watch(lua_State* state, Hook hook, Clock::time_point deadline);
  // Ends the watch; true if the watchdog set the hook meanwhile (the owner puts its own count
  // back when the call was not stopped).
  bool unwatch(std::uint64_t ticket);

 private:
  struct Watch {
    lua_State* state;
    Hook hook;
    Clock::time_point deadline;
    bool fired = false;
  };

  ScriptWatchdog();
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Watch> watches_;
  std::uint64_t lastTicket_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
