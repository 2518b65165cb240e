#pragma once
// The words the artwork shows: the subjects' names and numbers, in Persian (content/ holds
// them, so that the report server labels lessons with the same words).

#include "content/subject_titles.hpp"

namespace grade6::art {

using grade6::persianNumber;
using grade6::subjectTitle;

}  // namespace grade6::art
