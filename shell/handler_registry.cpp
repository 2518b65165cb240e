#include "shell/handler_registry.hpp"

#include <cassert>

namespace grade6 {

void HandlerRegistry::add(std::string name, Handler handler) {
  [[maybe_unused]] bool inserted = handlers_.emplace(std::move(name), std::move(handler)).second;
  assert(inserted && "a handler name is registered once");
}

void HandlerRegistry::add(std::string name, std::function<void()> handler) {
  add(std::move(name), Handler([handler = std::move(handler)](const HandlerCall&) { handler(); }));
}

bool HandlerRegistry::has(std::string_view name) const {
  return handlers_.find(std::string(name)) != handlers_.end();
}

bool HandlerRegistry::call(std::string_view name, const HandlerCall& call) const {
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end()) return false;
  // A copy: the handler may replace the registry's entries' owners while it runs.
  Handler handler = it->second;
  handler(call);
  return true;
}

bool HandlerRegistry::bind(platform::PointerSignal& signal, const std::string& handler) const {
  auto it = handlers_.find(handler);
  assert(it != handlers_.end() && "binding to a handler that is not registered");
  if (it == handlers_.end()) return false;
  return signal.connect(handler, [fn = it->second](const platform::PointerEvent& event) {
    fn(HandlerCall{&event, {}});
  });
}

bool HandlerRegistry::bindTap(platform::DisplayObject& control, const std::string& handler) const {
  return bind(control.tapped(), handler);
}

bool HandlerRegistry::bindPress(platform::DisplayObject& control,
                                const std::string& handler) const {
  return bind(control.pressed(), handler);
}

bool HandlerRegistry::bindRelease(platform::DisplayObject& control,
                                  const std::string& handler) const {
  return bind(control.released(), handler);
}

}  // namespace grade6
