#pragma once
// Names for the rows of parameterised tests, the last argument of INSTANTIATE_TEST_SUITE_P:
// gtest lists, runs and reports each row by its name, and CTest registers it so, instead of by
// its index and the bytes of its value. A row name holds ASCII letters, digits and underscores
// only, and the rows of one test have names of their own: gtest refuses the whole test program
// at its start otherwise, so a bad name does not go unnoticed.

#include <string>
#include <string_view>

namespace g6test {

// `text` as a row name: each run of characters other than ASCII letters and digits becomes one
// underscore, with none at either end; a text without a letter or digit is "empty".
inline std::string rowNameOf(std::string_view text) {
  auto kept = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::string name;
  bool gap = false;
  for (char c : text) {
    if (!kept(c)) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    name += c;
    gap = false;
  }
  return name.empty() ? "empty" : name;
}

// Rows with a field `name` that is a row name already.
inline constexpr auto byName = [](const auto& info) { return std::string(info.param.name); };

// Rows that are texts (the kind of a fault, a file) named after themselves.
inline constexpr auto byText = [](const auto& info) { return rowNameOf(info.param); };

}  // namespace g6test
