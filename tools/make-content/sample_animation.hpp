#pragma once
// The Lottie animations of the sample modules, all of 800 x 600: the scenes of the explanations,
// the calm page behind an exercise's questions and the teaser's night sky (the encouragements'
// stars are in encouragement_movie.cpp). Simple vector shapes that build up, grow and turn.

#include <nlohmann/json.hpp>

#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

enum class Scene {  // in this order, from 0
  Shapes,           // a house built of shapes, a sun and a tree
  Plant,            // a plant that grows and flowers under the sun
  Numbers,          // bars that count up from one to five
  Page,             // an open book whose lines are written from right to left
  Sky,              // a moon and twinkling stars over the hills
};

// The scene of an explanation: one of two that suit its subject, by a hash of its name.
Scene sceneOf(const LessonModule& module);

// With a light backdrop; the title's band at the top and the caption's at the bottom stay calm.
nlohmann::ordered_json lessonAnimation(Scene scene, int frames);
// A backdrop and a white card for the question and its choices, quiet shapes below the card.
nlohmann::ordered_json taskAnimation(int frames);
// Planets and stars around a plate that carries the app's name.
nlohmann::ordered_json teaserAnimation(int frames);

}  // namespace grade6::tools
