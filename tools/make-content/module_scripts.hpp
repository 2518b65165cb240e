#pragma once
// The Lua scripts of the sample modules, written for the module sandbox: a few hundred
// instructions per call. Exercises and quizzes ask their questions one at a time, each answered
// by a tap, by typing on the keypad or by dragging, and marked right or wrong at once.

#include <string>
#include <string_view>
#include <vector>

#include "tools/make-content/module_questions.hpp"

namespace grade6::tools {

// The text as a Lua string literal.
std::string luaString(std::string_view text);

// An explanation: its title at the top and its caption at the bottom; the narration asset
// "narration" plays at once and again on the button "listen".
std::string lessonScript(const std::string& title, const std::string& caption);

// A story of pages: on each, the picture asset "pageN" above its text, and its narration
// "voiceN" spoken; "next_page" turns to the next, and after the last "again" starts over.
std::string storyScript(const std::string& title, const std::vector<std::string>& pages);

// An exercise or a quiz: the questions one at a time, with controls named as module_questions
// says. A right answer is marked right and shows "next"; a wrong one is marked wrong and shows a
// hint, and the pupil tries again. A clock counts the seconds. After the last question the
// script says how many were answered right at the first try and calls app.evaluate once with
// bands of `secondsPerBand` (kTaskSeconds of each question added up) that lose their best
// band for each question not answered right at the first try.
//
// With `shuffled`, the script asks the questions in an order of its own at every opening and
// places each choice's options anew (the module sandbox's math.random); a question with a voice
// is read aloud as it appears and has the button "listen" to hear it again; a question with its
// lines is shown on them, and so is its hint.
struct TaskOptions {
  bool shuffled = false;
};
std::string taskScript(const std::string& title, const std::string& heading,
                       const std::vector<Question>& questions, TaskOptions options = {});

// The words that begin a hint: "try again".
inline constexpr const char* kTryAgain = "دوباره امتحان کن.";

// Seconds a question of each kind may take within the best band.
int taskSeconds(AnswerKind kind);

// The asset name of the picture of a match question's shape: "shape_triangle".
std::string shapeAsset(std::string_view shape);

// A label, centred on (x, y), that shows `text` and nothing more.
std::string labelScript(std::string_view name, int x, int y, std::string_view text);

}  // namespace grade6::tools
