#pragma once
// The stars a lesson has earned so far: each exercise of it gives as many stars as its star
// display shows (none to four), out of four each. Quizzes and explanations earn none.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "lessons/lesson_item.hpp"
#include "lessons/star_frame.hpp"

namespace grade6 {

struct StarTally {
  int stars = 0;
  int most = 0;  // 0: the lesson has no exercise
};

// `score` looks a score map entry up by its name (the test id followed by "v").
inline StarTally tallyStars(
    std::span<const LessonItem> items,
    const std::function<std::optional<std::string>(const std::string&)>& score) {
  StarTally tally;
  for (const LessonItem& item : items) {
    if (!item.starDisplay) continue;
    tally.stars += starframe(score(item.testId + "v")) - 1;
    tally.most += kStarStates - 1;
  }
  return tally;
}

}  // namespace grade6
