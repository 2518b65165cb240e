#pragma once
// The sample movie documents: an explanation that animates a scene under its title and caption,
// an exercise or a quiz that asks its questions and is finished through its choices, the
// encouragements and the teaser.

#include <string>

#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

inline constexpr int kMovieWidth = 800;
inline constexpr int kMovieHeight = 600;

// The module file's content, a JSON document.
std::string movieDocument(const LessonModule& module);
// Encouragement `number` (1 to 19) of the encouragement pack: a cheer over the module it covers.
std::string encouragementDocument(int number);
// The teaser of the teaser pack: the app's name among the planets.
std::string teaserDocument();

}  // namespace grade6::tools
