#pragma once
// The questions of the sample exercises and quizzes: three for an exercise, five for a quiz.
// Mathematics asks grade-6 sums that the pupil types on the keypad, comparisons to choose, and
// numbers to drag into order or names to drag onto their pictures; the other subjects choose
// from banks of their own. Every module of a subject asks its own set of question kinds, drawn
// from a hash of its name, so that modules differ and every build writes the same ones.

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
// The tiles of an order question, and the words and pictures of a match question.
inline constexpr int kOrderTiles = 4;
inline constexpr int kMatchPairs = 3;

enum class AnswerKind {
  Choice,  // tap one of three
  Number,  // type it on the keypad
  Order,   // drag the tiles into the slots, smallest first
  Match,   // drag each word onto its picture
};

struct Question {
  AnswerKind kind = AnswerKind::Choice;
  std::string form;    // the kind of question, the same for every question made from it: "f_of"
  std::string prompt;  // what the pupil reads: "۳/۴ از ۲۰ چند می‌شود؟"
  std::string hint;    // shown after a wrong answer
  // Choice: the choices in their places, the first drawn rightmost; `right` is the right one's.
  std::array<std::string, kChoices> choices{};
  int right = 0;
  // Number: the answer as the keypad sends it, in ASCII: "15", "3/4", "-2", "12.5".
  std::string answer{};
  // Order: the tiles as first shown, and `order` their indices from the smallest to the largest.
  std::vector<std::string> tiles{};
  std::vector<int> order{};
  // Match: the words as shown, `pictures` what the pictures show ("triangle", "acute") in their
  // places, and for each word the place of its picture.
  std::vector<std::string> words{};
  std::vector<std::string> pictures{};
  std::vector<int> wordPicture{};
  // A lesson file's question (all empty otherwise): further accepted numbers, the sound asset
  // that reads it aloud, and its prompt and its hint (after the words that say try again) as
  // the lines they are shown on.
  std::vector<std::string> moreAnswers{};
  std::string voice{};
  std::vector<std::string> promptLines{};
  std::vector<std::string> hintLines{};
  // Between the centres of those lines, where a stacked fraction makes one taller than plain
  // text; 0 keeps the layout's step.
  int lineStep = 0;
  int hintStep = 0;
};

// Empty for an unscored module.
std::vector<Question> moduleQuestions(const LessonModule& module);

// Every scored module of the sample catalogue, in catalogue order.
const std::vector<LessonModule>& scoredModules();

// The module scripts' control names, which the pupil never sees. Choice question k (1-based):
// the right choice is "ok_k", a wrong one "no_k_P" with P its place, 1 to 3. Number question k:
// the field "entry_k". Order question k: tile i (1-based, as first shown) "tile_k_i", slot j
// (1 the smallest) "slot_k_j". Match question k: word i "word_k_i", picture j "pic_k_j".
// After a right answer the button "next" moves on to the next question.
std::string rightChoiceButton(int question);
std::string wrongChoiceButton(int question, int place);
std::string entryName(int question);
std::string tileName(int question, int tile);
std::string slotName(int question, int slot);
std::string wordName(int question, int word);
std::string pictureName(int question, int picture);

// FNV-1a of the text: the same on every machine.
std::uint32_t nameHash(std::string_view text);

}  // namespace grade6::tools
