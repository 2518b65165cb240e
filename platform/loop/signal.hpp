#pragma once
// Subscriptions keyed by handler name: connecting a name that is already connected changes
// nothing, so an entry action that wires its controls on every entry never doubles a handler.
// emit() runs over a copy of the subscriber list and skips handlers removed meanwhile, so a
// handler may disconnect itself or destroy the emitter's owner while it runs.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns false (and keeps the first handler) when `name` is connected already.
  bool connect(std::string name, Handler handler) {
    if (connected(name)) return false;
    slots_.push_back(std::make_shared<Slot>(Slot{std::move(name), std::move(handler), true}));
    return true;
  }

  bool disconnect(std::string_view name) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if ((*it)->name == name) {
        (*it)->alive = false;
        slots_.erase(it);
        return true;
      }
    }
    return false;
  }

  void disconnectAll() {
    for (auto& slot : slots_) slot->alive = false;
    slots_.clear();
  }

  bool connected(std::string_view name) const {
    for (const auto& slot : slots_)
      if (slot->name == name) return true;
    return false;
  }

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  // The signal's owner may die inside a handler: nothing of `this` is touched after the copy.
  void emit(Args... args) const {
    auto snapshot = slots_;
    for (const auto& slot : snapshot)
      if (slot->alive) slot->handler(args...);
  }

 private:
  struct Slot {
    std::string name;
    Handler handler;
    bool alive;
  };
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace platform
