#pragma once
// The names the artwork shows for the subjects, by subject folder.

#include <string>
#include <string_view>

namespace grade6::art {

inline std::string subjectTitle(std::string_view folder) {
  if (folder == "olum") return "Sciences";
  if (folder == "ejtemai") return "Social studies";
  if (folder == "farsi") return "Persian";
  if (folder == "Riazi") return "Mathematics";
  if (folder == "dikte") return "Dictation";
  if (folder == "qoran") return "Quran";
  if (folder == "sher") return "Poems and tales";
  if (folder == "talebox") return "Storyteller";
  if (folder == "Asemani") return "Religious studies";
  return std::string(folder);
}

}  // namespace grade6::art
