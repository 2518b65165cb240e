#pragma once
// Mathematics as a pupil reads it in a lesson file, worked out exactly: the text is first written
// in ASCII (Persian digits to 0-9, ٫ to '.', − to '-', × to '*', ÷ to '\', ٪ to '%', □ to '#',
// ؟ to '?', ، to ','), then numbers and expressions are read from that. A '/' between digits is
// always a fraction (drawn stacked), never a division, and "2 1/3" is a mixed number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tools/exact.hpp"

namespace g6test {

// The text in ASCII as above; the Persian words are left as they are.
std::string asciiMath(std::string_view text);

// A number written in the (ASCII) text, where it starts and ends.
struct Written {
  Exact value;
  std::size_t begin = 0, end = 0;
};
// Every number in reading order: "12", "-3" (the sign right before the digits), "3/4", "2.5",
// "2 1/3".
std::vector<Written> numbersIn(const std::string& ascii);

// The value of an ASCII expression of + - * \ and parentheses over the numbers above; `unknown`
// stands for '?' and '#'. Every number read is added to `read` when it is given. None when the
// text is not such an expression or divides by zero.
std::optional<Exact> evaluate(const std::string& ascii, std::optional<Exact> unknown = std::nullopt,
                              std::vector<Exact>* read = nullptr);

// The largest stretch of the text around `at` made only of what an expression is made of.
std::string mathRunAround(const std::string& ascii, std::size_t at);

// Rounding half up to a multiple of `step`, and cutting off to one.
Exact roundTo(Exact value, Exact step);
Exact cutTo(Exact value, Exact step);

}  // namespace g6test
