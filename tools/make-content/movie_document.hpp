#pragma once
// Sample movie documents: a titled page for an unscored module, and for an exercise or a quiz
// a page whose one button finishes it as the scoring entry expects.

#include <string>

#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

inline constexpr int kMovieWidth = 800;
inline constexpr int kMovieHeight = 600;

// The module file's content, a JSON document.
std::string movieDocument(const LessonModule& module);
// An encouragement movie of the encouragement pack: a cheer over the module it covers.
std::string encouragementDocument();

}  // namespace grade6::tools
