#pragma once
// "450.7", "520": a length in module units to a tenth, as an author writes it in a module.

#include <cstdio>
#include <string>

namespace grade6::tools {

inline std::string units(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.ends_with(".0")) s.resize(s.size() - 2);
  return s == "-0" ? "0" : s;
}

}  // namespace grade6::tools
