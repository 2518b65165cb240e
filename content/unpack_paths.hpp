#pragma once
// What the two unpack routines (an archive file, and a body as it arrives) share: how an entry's
// path joins its folder, which file an entry's name writes, and the log line of a written entry.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace grade6::unpack {

inline std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(name);
}

// The file an entry's name writes, however the name spells it.
inline std::string fileOf(std::string_view name) {
  return std::filesystem::path(name).lexically_normal().generic_string();
}

// "FILE --->f3/a.movie(0.5)": the entry and its compression rate.
inline std::string entryLine(std::string_view name, double rate) {
  char formatted[32];
  std::snprintf(formatted, sizeof formatted, "%g", rate);
  return "FILE --->" + std::string(name) + "(" + formatted + ")";
}

}  // namespace grade6::unpack
