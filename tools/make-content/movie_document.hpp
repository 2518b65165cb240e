#pragma once
// The sample movie documents: an explanation that animates a scene under its title and caption,
// an exercise or a quiz that asks its questions and is finished through its choices, the
// encouragements and the teaser.

#include <string>

#include "platform/result.hpp"
#include "tools/make-content/lesson_modules.hpp"
#include "tools/make-content/narration.hpp"

namespace grade6::tools {

inline constexpr int kMovieWidth = 800;
inline constexpr int kMovieHeight = 600;

// The module file's content, a JSON document: an explanation with its narration, a story of
// talebox with its pages' pictures and narrations, an exercise or a quiz with the pictures its
// match questions show.
platform::Result<std::string> movieDocument(const LessonModule& module, const Narrator& narrator);
// The same, spoken into the default cache of narrations; empty when that fails.
std::string movieDocument(const LessonModule& module);
// Encouragement `number` (1 to 19) of the encouragement pack: a cheer on a band of its own,
// which the player shows beside what the module shows (made in encouragement_movie.cpp).
std::string encouragementDocument(int number);
// The teaser of the teaser pack: the app's name among the planets.
std::string teaserDocument();

}  // namespace grade6::tools
