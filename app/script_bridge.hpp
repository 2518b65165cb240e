/*
 * Forwards each of the driver's requests to the shell and keeps no state of its own, so the shell
 * must outlive the bridge.
 */
#pragma once
// The application as the headless driver sees it: operations and values by their names.

#include "app/app_shell.hpp"
#include "platform/headless/script_target.hpp"

namespace grade6 {

class ScriptBridge final : public platform::ScriptTarget {
 public:
  explicit ScriptBridge(AppShell& shell) : shell_(shell) {}

  bool call(std::string_view name, const std::vector<std::string>& args) override {
    // A scripted call passes null and its arguments, so a handler run from here has only the
    // arguments to go by.
    return shell_.handlers().call(name, HandlerCall{nullptr, args});
  }
  bool gotoLabel(std::string_view label) override {
    // An unknown label is refused before the shell is asked to change screens.
    if (!shell_.timeline().positionOf(label)) return false;
    shell_.tarnsationfxto(label);
    return true;
  }
  std::string currentLabel() const override { return shell_.currentLabel(); }
  bool timelineHeld() const override { return !shell_.timeline().playing(); }
  std::optional<std::string> field(std::string_view name) const override {
    return shell_.field(name);
  }

 private:
  AppShell& shell_;
};

}  // namespace grade6
