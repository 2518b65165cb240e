#include "tools/make-content/module_questions.hpp"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"
#include "tools/make-content/draw.hpp"
#include "tools/make-content/math_questions.hpp"
#include "tools/make-content/question_bank.hpp"

namespace grade6::tools {

namespace {

int questionCount(const LessonModule& module) {
  return module.kind == ModuleKind::Exercise ? kExerciseQuestions
         : module.kind == ModuleKind::Quiz   ? kQuizQuestions
                                             : 0;
}

// The place of the module among the scored modules of its subject; a module of no lesson (a
// test's own) gets a place from its name.
int placeInSubject(const LessonModule& module) {
  static const auto kPlaces = [] {
    std::map<std::string, int> places;
    std::map<std::string, int> counts;
    for (const LessonModule& m : scoredModules()) places[m.name] = counts[m.subject]++;
    return places;
  }();
  const auto found = kPlaces.find(module.name);
  return found != kPlaces.end() ? found->second : static_cast<int>(nameHash(module.name) % 1000);
}

// Mathematics: each module asks its own set of forms, no set asked twice in the subject.
std::vector<std::vector<int>> mathFormSets() {
  std::vector<std::vector<int>> sets;
  std::set<std::vector<int>> used;
  const int forms = static_cast<int>(mathForms().size());
  for (const LessonModule& module : scoredModules()) {
    if (module.subject != "Riazi") continue;
    Draw draw(nameHash(module.name));
    std::vector<int> chosen;
    do {
      chosen.clear();
      while (static_cast<int>(chosen.size()) < questionCount(module)) {
        const int form = draw.below(forms);
        if (std::find(chosen.begin(), chosen.end(), form) == chosen.end()) chosen.push_back(form);
      }
      std::sort(chosen.begin(), chosen.end());
    } while (!used.insert(chosen).second);
    // Asked in a drawn order, not by form.
    for (int i = static_cast<int>(chosen.size()) - 1; i > 0; --i)
      std::swap(chosen[i], chosen[draw.below(i + 1)]);
    sets.push_back(chosen);
  }
  return sets;
}

std::vector<Question> mathQuestions(const LessonModule& module) {
  static const auto kSets = mathFormSets();
  Draw draw(nameHash(module.name) ^ 0x5bd1e995u);
  const int place = placeInSubject(module);
  std::vector<int> forms;
  if (place < static_cast<int>(kSets.size()) &&
      static_cast<int>(kSets[place].size()) == questionCount(module)) {
    forms = kSets[place];
  } else {
    while (static_cast<int>(forms.size()) < questionCount(module)) {
      const int form = draw.below(static_cast<int>(mathForms().size()));
      if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
    }
  }
  std::vector<Question> questions;
  for (int form : forms) questions.push_back(mathForms()[form].make(draw));
  return questions;
}

// The other subjects: each module takes the questions of its subject's bank asked least so far,
// in an order of its own among equals; so the modules of a subject ask different sets while the
// bank lasts (the tests check that they all do).
std::map<std::string, std::vector<int>> bankAssignments() {
  std::map<std::string, std::vector<int>> picks;
  std::map<std::string, std::vector<int>> uses;
  for (const LessonModule& module : scoredModules()) {
    if (module.subject == "Riazi") continue;
    const int size = static_cast<int>(bankQuestions(module.subject).size());
    auto& counts = uses[module.subject];
    counts.resize(size);
    std::vector<int> rank(size);
    std::iota(rank.begin(), rank.end(), 0);
    Draw shuffle(nameHash(module.name));
    for (int i = size - 1; i > 0; --i) std::swap(rank[i], rank[shuffle.below(i + 1)]);
    std::vector<int> candidates(size);
    std::iota(candidates.begin(), candidates.end(), 0);
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) {
      return std::pair(counts[a], rank[a]) < std::pair(counts[b], rank[b]);
    });
    const int count = questionCount(module);
    std::vector<int> chosen(candidates.begin(), candidates.begin() + count);
    for (int i : chosen) ++counts[i];
    picks[module.name] = chosen;
  }
  return picks;
}

std::vector<Question> bankPicks(const LessonModule& module) {
  static const auto kPicks = bankAssignments();
  const auto& bank = bankQuestions(module.subject);
  const int count = questionCount(module);
  std::vector<int> chosen;
  if (const auto found = kPicks.find(module.name); found != kPicks.end()) {
    chosen = found->second;
  } else {
    const int start = placeInSubject(module);
    for (int k = 0; k < count; ++k) chosen.push_back((start + k) % static_cast<int>(bank.size()));
  }
  Draw draw(nameHash(module.name));
  std::vector<Question> questions;
  for (int index : chosen) {
    Question q = bank[index];
    const auto choices = q.choices;
    placeChoices(q, choices[0], choices[1], choices[2], draw);
    questions.push_back(std::move(q));
  }
  return questions;
}

}  // namespace

const std::vector<LessonModule>& scoredModules() {
  static const auto kModules = [] {
    // The catalogue's records are constant; it is never asked about storage here.
    static const platform::Storage noStorage{"", ""};
    static const Catalogue catalogue(noStorage);
    std::vector<LessonModule> scored;
    for (const LessonRecord* item : catalogue.items())
      for (const LessonModule& module : lessonModules(*item))
        if (module.kind != ModuleKind::Unscored) scored.push_back(module);
    return scored;
  }();
  return kModules;
}

std::uint32_t nameHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::vector<Question> moduleQuestions(const LessonModule& module) {
  if (questionCount(module) == 0) return {};
  return module.subject == "Riazi" ? mathQuestions(module) : bankPicks(module);
}

std::string rightChoiceButton(int question) {
  return "ok_" + std::to_string(question);
}

std::string wrongChoiceButton(int question, int place) {
  return "no_" + std::to_string(question) + "_" + std::to_string(place);
}

std::string entryName(int question) {
  return "entry_" + std::to_string(question);
}

std::string tileName(int question, int tile) {
  return "tile_" + std::to_string(question) + "_" + std::to_string(tile);
}

std::string slotName(int question, int slot) {
  return "slot_" + std::to_string(question) + "_" + std::to_string(slot);
}

std::string wordName(int question, int word) {
  return "word_" + std::to_string(question) + "_" + std::to_string(word);
}

std::string pictureName(int question, int picture) {
  return "pic_" + std::to_string(question) + "_" + std::to_string(picture);
}

}  // namespace grade6::tools
