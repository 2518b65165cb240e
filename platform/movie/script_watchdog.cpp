#include "platform/movie/script_watchdog.hpp"

#include <lua.hpp>

#include <algorithm>

namespace platform {

ScriptWatchdog& ScriptWatchdog::instance() {
  static ScriptWatchdog watchdog;
  return watchdog;
}

ScriptWatchdog::ScriptWatchdog() : thread_([this] { run(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

std::uint64_t ScriptWatchdog::watch(lua_State* state, Hook hook, Clock::time_point deadline) {
  std::uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    ticket = ++lastTicket_;
    watches_.emplace(ticket, Watch{state, hook, deadline});
  }
  changed_.notify_one();
  return ticket;
}

bool ScriptWatchdog::unwatch(std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  auto node = watches_.extract(ticket);
  return node && node.mapped().fired;
}

void ScriptWatchdog::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto next = Clock::time_point::max();
    const auto now = Clock::now();
    for (auto& [ticket, watch] : watches_) {
      if (watch.fired) continue;
      if (watch.deadline <= now) {
        // Under the lock, so the call cannot have returned: the state is still in use.
        lua_sethook(watch.state, watch.hook, LUA_MASKCOUNT, 1);
        watch.fired = true;
      } else {
        next = std::min(next, watch.deadline);
      }
    }
    if (next == Clock::time_point::max())
      changed_.wait(lock);
    else
      changed_.wait_until(lock, next);
  }
}

}  // namespace platform
