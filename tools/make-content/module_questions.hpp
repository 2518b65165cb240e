#pragma once
// The questions of the sample exercises and quizzes: three for an exercise, five for a quiz, each
// with three choices of which one is right. Simple sums for mathematics, picks from a small bank
// for the other subjects; drawn from a hash of the module's name, so that modules differ and
// every build writes the same ones.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

inline constexpr int kChoices = 3;
inline constexpr int kExerciseQuestions = 3;
inline constexpr int kQuizQuestions = 5;

struct Question {
  std::string prompt;                         // "۳ + ۴ = ?"
  std::array<std::string, kChoices> choices;  // in their places, the first drawn rightmost
  int right = 0;                              // the place of the right choice, 0 to 2
};

// Empty for an unscored module.
std::vector<Question> moduleQuestions(const LessonModule& module);

// The module scripts' button names, which the pupil never sees: the right choice of question k
// (1-based) is "ok_k", a wrong one "no_k_P" with P its place, 1 to 3. A test or the headless
// driver finishes a module with "ok_1", "ok_2", ... in turn.
std::string rightChoiceButton(int question);
std::string wrongChoiceButton(int question, int place);

// FNV-1a of the text: the same on every machine.
std::uint32_t nameHash(std::string_view text);

}  // namespace grade6::tools
