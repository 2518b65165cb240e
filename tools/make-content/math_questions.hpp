#pragma once
// The question forms of grade-6 mathematics: fractions (add, subtract, multiply, of a number),
// decimals, percentages, ratio, negative numbers, area and perimeter, and angles. A form makes a
// new question with new numbers from each draw; its text stays the same.

#include <span>
#include <string>

#include "tools/make-content/draw.hpp"
#include "tools/make-content/module_questions.hpp"

namespace grade6::tools {

struct MathForm {
  const char* name;  // the question's `form`
  AnswerKind kind;
  Question (*make)(Draw& draw);
};

std::span<const MathForm> mathForms();

// Numbers as the pupil reads them, in Persian digits: "۱۲", "-۳", "۳/۴", "۲٫۵" (a decimal of
// `value` / 10^places).
std::string faFraction(int numerator, int denominator);
std::string faDecimal(int value, int places);
// An expression kept left to right inside a Persian sentence.
std::string leftToRight(const std::string& text);

// The right choice put in a drawn place and the wrong ones in the other two, in a drawn order.
void placeChoices(Question& question, const std::string& right, const std::string& wrongA,
                  const std::string& wrongB, Draw& draw);

}  // namespace grade6::tools
