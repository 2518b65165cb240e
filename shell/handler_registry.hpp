#pragma once
// Every named handler and public operation of the app, by its name. Controls are bound to
// handlers by name, which is also the key of the subscription, so binding a control to the same
// handler twice has no effect. Modules and the headless driver call operations by name.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/display/display_object.hpp"

namespace grade6 {

struct HandlerCall {
  const platform::PointerEvent* pointer = nullptr;  // set for control events
  std::vector<std::string> args;                    // set for calls by name
};

class HandlerRegistry {
 public:
  using Handler = std::function<void(const HandlerCall&)>;

  void add(std::string name, Handler handler);
  void add(std::string name, std::function<void()> handler);
  bool has(std::string_view name) const;
  // Runs the handler; false when no handler has that name.
  bool call(std::string_view name, const HandlerCall& call = {}) const;

  // Subscribes the handler to the control's event; unknown handler names are a programming
  // error. Returns false when that handler was bound already.
  bool bindTap(platform::DisplayObject& control, const std::string& handler) const;
  bool bindPress(platform::DisplayObject& control, const std::string& handler) const;
  bool bindRelease(platform::DisplayObject& control, const std::string& handler) const;

 private:
  bool bind(platform::PointerSignal& signal, const std::string& handler) const;
  std::unordered_map<std::string, Handler> handlers_;
};

}  // namespace grade6
