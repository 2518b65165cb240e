#pragma once
// The star mapping: which state a star display shows for a stored score.

#include <optional>
#include <string>

namespace grade6 {

inline constexpr int kStarStates = 5;

// "4" gives 5, "3" 4, "2" 3, "1" 2; anything else (no score, an empty one, any other text) 1,
// the state that shows no stars.
int starframe(const std::optional<std::string>& score);

}  // namespace grade6
