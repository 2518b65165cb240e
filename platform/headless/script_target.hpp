#pragma once
// What the headless driver needs of the application: its operations and values by name. The
// driver itself knows no screen, lesson or score.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  // Calls a public operation as a module would; false when there is none of that name.
  virtual bool call(std::string_view name, const std::vector<std::string>& args) = 0;
  // Enters a screen by its label; false for an unknown label.
  virtual bool gotoLabel(std::string_view label) = 0;
  virtual std::string currentLabel() const = 0;
  virtual bool timelineHeld() const = 0;
  // A value by name, formatted for printing ("0", "\"text\"", "null", "absent"); none when the
  // application has no value of that name.
  virtual std::optional<std::string> field(std::string_view name) const = 0;
};

}  // namespace platform
