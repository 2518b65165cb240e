#pragma once
// The Lua scripts of the sample modules, written for the module sandbox: labels and buttons only,
// a few hundred instructions per call.

#include <string>
#include <string_view>
#include <vector>

#include "tools/make-content/module_questions.hpp"

namespace grade6::tools {

// The text as a Lua string literal.
std::string luaString(std::string_view text);

// An explanation: its title at the top and its caption at the bottom.
std::string lessonScript(const std::string& title, const std::string& caption);

// An exercise or a quiz: the questions one at a time, each with its three choice buttons (named
// as rightChoiceButton and wrongChoiceButton say). A wrong choice shows a hint and the pupil tries
// again; the right one moves on. After the last right choice the script shows its praise and
// calls app.evaluate once with the bands "4" under 30 s, "3" under 60 s, "2" under 90 s, "1" after.
std::string taskScript(const std::string& title, const std::string& heading,
                       const std::vector<Question>& questions);

// A label, centred on (x, y), that shows `text` and nothing more.
std::string labelScript(std::string_view name, int x, int y, std::string_view text);

}  // namespace grade6::tools
