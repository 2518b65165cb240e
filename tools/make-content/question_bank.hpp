#pragma once
// The choice questions of the subjects other than mathematics, at grade-6 level: facts with
// their two wrong choices, and tables (animals and their groups, provinces and their centres,
// words and their opposites, Quranic words and their meanings, the imams in order) whose rows
// give each other's wrong choices. The choices are not placed yet: `choices[0]` is the right
// one.

#include <string_view>
#include <vector>

#include "tools/make-content/module_questions.hpp"

namespace grade6::tools {

// Every question of the subject's bank, in a fixed order; the subjects that share a bank
// (farsi, sher, talebox) get the same one. Each has its form "bank", a hint and three
// distinct choices.
const std::vector<Question>& bankQuestions(std::string_view subject);

// The letters that pupils mix up in writing, each group's letters sounding alike.
const std::vector<std::vector<std::string_view>>& confusableLetters();

}  // namespace grade6::tools
