#include "tools/make-content/movie_document.hpp"

#include <iterator>
#include <nlohmann/json.hpp>

#include "tools/make-content/module_pictures.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/module_scripts.hpp"
#include "tools/make-content/persian_words.hpp"
#include "tools/make-content/sample_animation.hpp"

namespace grade6::tools {

namespace {

constexpr int kLessonFrames = 120;
constexpr int kTaskFrames = 60;
constexpr int kTeaserFrames = 90;

// Every exercise shares one animation and every explanation one of five: made once each.
const nlohmann::ordered_json& lessonScene(Scene scene) {
  static const nlohmann::ordered_json kScenes[] = {
      lessonAnimation(Scene::Shapes, kLessonFrames), lessonAnimation(Scene::Plant, kLessonFrames),
      lessonAnimation(Scene::Numbers, kLessonFrames), lessonAnimation(Scene::Page, kLessonFrames),
      lessonAnimation(Scene::Sky, kLessonFrames)};
  return kScenes[static_cast<int>(scene)];
}

const nlohmann::ordered_json& taskScene() {
  static const nlohmann::ordered_json kTask = taskAnimation(kTaskFrames);
  return kTask;
}

std::string document(int frames, const nlohmann::ordered_json& animation, std::string script,
                     const nlohmann::ordered_json& assets = nlohmann::ordered_json::object()) {
  nlohmann::ordered_json doc = {
      {"movie", 1},       {"width", kMovieWidth},   {"height", kMovieHeight},
      {"frames", frames}, {"animation", animation},
  };
  if (!assets.empty()) doc["assets"] = assets;
  doc["script"] = std::move(script);
  return doc.dump(2) + "\n";
}

// "تمرین ۲" for "o_f3_i2", "آزمون ۱" for "o_f3_az1".
std::string taskHeading(const LessonModule& module) {
  const std::size_t digits = module.name.find_last_not_of("0123456789") + 1;
  const int number = digits < module.name.size() ? std::stoi(module.name.substr(digits)) : 1;
  return (module.kind == ModuleKind::Quiz ? "آزمون " : "تمرین ") + persianNumber(number);
}

}  // namespace

platform::Result<std::string> movieDocument(const LessonModule& module, const Narrator& narrator) {
  nlohmann::ordered_json assets = nlohmann::ordered_json::object();
  if (module.kind == ModuleKind::Unscored && module.subject == "talebox") {
    std::vector<std::string> texts;
    const auto pages = storyPages(module);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      auto picture = storyPicture(pages[i].timeOfDay, pages[i].things);
      if (!picture) return platform::Error{module.name + ": " + picture.error()};
      auto voice = narrator.speak(pages[i].text);
      if (!voice) return platform::Error{module.name + ": " + voice.error()};
      assets["page" + n] = *picture;
      assets["voice" + n] = *voice;
      texts.emplace_back(pages[i].text);
    }
    return document(kTaskFrames, taskScene(), storyScript(moduleTitle(module), texts), assets);
  }
  if (module.kind == ModuleKind::Unscored) {
    auto voice = narrator.speak(narrationOf(module));
    if (!voice) return platform::Error{module.name + ": " + voice.error()};
    assets["narration"] = *voice;
    return document(kLessonFrames, lessonScene(sceneOf(module)),
                    lessonScript(moduleTitle(module), moduleCaption(module)), assets);
  }
  const auto questions = moduleQuestions(module);
  for (const Question& q : questions)
    for (const std::string& shape : q.pictures) {
      auto picture = shapePicture(shape);
      if (!picture) return platform::Error{module.name + ": " + picture.error()};
      assets[shapeAsset(shape)] = *picture;
    }
  return document(kTaskFrames, taskScene(),
                  taskScript(moduleTitle(module), taskHeading(module), questions), assets);
}

std::string movieDocument(const LessonModule& module) {
  auto document = movieDocument(module, Narrator(Narrator::defaultCache()));
  return document ? std::move(*document) : std::string();
}

std::string teaserDocument() {
  return document(kTeaserFrames, teaserAnimation(kTeaserFrames),
                  labelScript("name", 400, 245, "پایه ششم") +
                      labelScript("welcome", 400, 282,
                                  "درس‌های کلاس ششم، همه در یک جا"));
}

}  // namespace grade6::tools
