#include "tools/lesson/lesson_plan.hpp"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "content/catalogue.hpp"
#include "content/lesson_titles.hpp"
#include "content/subject_record.hpp"
#include "lessons/lesson_items.hpp"
#include "platform/storage/storage.hpp"
#include "tools/make-content/draw.hpp"
#include "tools/make-content/module_questions.hpp"

namespace grade6::lesson {

namespace {

using platform::Error;

const Catalogue& catalogue() {
  // Only the catalogue's constant records are read, never the storage.
  static const platform::Storage noStorage{"", ""};
  static const Catalogue instance(noStorage);
  return instance;
}

const LessonItems& itemTable() {
  static const LessonItems items(catalogue());
  return items;
}

std::string kindWord(ItemKind kind) {
  return kind == ItemKind::Unscored ? "an explanation (pages)"
         : kind == ItemKind::Exercise ? "an exercise"
                                      : "a quiz";
}

// n choose k, stopping at `enough`.
long long choose(int n, int k, long long enough) {
  long long c = 1;
  for (int i = 1; i <= k; ++i) {
    c = c * (n - k + i) / i;
    if (c >= enough) return enough;
  }
  return c;
}

// Every exercise takes the questions asked least so far, in an order of its own among equals;
// a set already taken gives way to the next combination of the same ranking.
platform::Result<std::vector<std::vector<int>>> exerciseSets(
    const std::vector<const PlannedModule*>& exercises, const std::vector<int>& counts, int bank,
    std::vector<int>& uses) {
  std::set<std::vector<int>> taken;
  std::vector<std::vector<int>> sets;
  for (std::size_t e = 0; e < exercises.size(); ++e) {
    const int k = counts[e];
    std::vector<int> rank(bank);
    std::iota(rank.begin(), rank.end(), 0);
    tools::Draw draw(tools::nameHash(exercises[e]->name));
    for (int i = bank - 1; i > 0; --i) std::swap(rank[i], rank[draw.below(i + 1)]);
    std::vector<int> candidates(bank);
    std::iota(candidates.begin(), candidates.end(), 0);
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) {
      return std::pair(uses[a], rank[a]) < std::pair(uses[b], rank[b]);
    });
    // Positions into the candidates, the first combination first.
    std::vector<int> at(k);
    std::iota(at.begin(), at.end(), 0);
    std::vector<int> chosen;
    while (true) {
      chosen.clear();
      for (int p : at) chosen.push_back(candidates[p]);
      std::vector<int> key = chosen;
      std::sort(key.begin(), key.end());
      if (taken.insert(key).second) break;
      int i = k - 1;
      while (i >= 0 && at[i] == bank - k + i) --i;
      if (i < 0) return Error{"no set of questions is left for " + exercises[e]->name};
      ++at[i];
      for (int j = i + 1; j < k; ++j) at[j] = at[j - 1] + 1;
    }
    for (int q : chosen) ++uses[q];
    sets.push_back(chosen);
  }
  return sets;
}

}  // namespace

const LessonRecord* folderLesson(std::string_view subject, int number) {
  for (const SubjectRecord& s : catalogue().subjects()) {
    if (s.folder != subject) continue;
    for (const LessonRecord& lesson : s.lessons)
      if (lesson.number == number && lesson.kind == LessonKind::Folder) return &lesson;
  }
  return nullptr;
}

platform::Result<LessonPlan> planLesson(const LessonFile& lesson) {
  const auto fail = [&](int line, const std::string& what) {
    return Error{where(lesson.file, line, what)};
  };
  bool subjectKnown = false;
  for (const SubjectRecord& s : catalogue().subjects()) subjectKnown = subjectKnown || s.folder == lesson.subject;
  if (!subjectKnown) return fail(lesson.subjectLine, "\"" + lesson.subject + "\" is no subject folder of the catalogue");
  LessonPlan plan;
  plan.record = folderLesson(lesson.subject, lesson.number);
  if (!plan.record)
    return fail(lesson.numberLine, lesson.subject + " has no lesson " + std::to_string(lesson.number) +
                                       " with a folder of its own");
  const std::string_view title = lessonTitle(lesson.subject, lesson.number);
  if (title.empty())
    return fail(lesson.titleLine, "the titles table has no row for " + lesson.subject + " lesson " +
                                      std::to_string(lesson.number));
  if (title != lesson.title)
    return fail(lesson.titleLine, "the title must be the titles table's «" + std::string(title) + "»");

  // The file's use of each item.
  std::map<std::string, const ItemLine*> named;
  for (const ItemLine& line : lesson.items)
    for (const std::string& name : line.names) named.emplace(name, &line);
  std::set<std::string> known;
  std::vector<std::string> missing;
  for (const LessonItem& item : itemTable().itemsOfLesson(plan.record->lessonId)) {
    known.insert(item.controlName);
    const auto found = named.find(item.controlName);
    if (found == named.end()) {
      missing.push_back(item.controlName);
      continue;
    }
    const ItemLine& line = *found->second;
    const ItemKind used = line.use == ItemUse::Pages      ? ItemKind::Unscored
                          : line.use == ItemUse::Exercise ? ItemKind::Exercise
                                                          : ItemKind::Quiz;
    if (used != item.kind)
      return fail(line.line, item.controlName + " is " + kindWord(item.kind) + " in the catalogue, not " +
                                 kindWord(used));
    PlannedModule module{item.controlName, item.kind, line.line};
    if (used == ItemKind::Unscored)
      for (int p = line.first; p <= line.last; ++p) module.pages.push_back(p - 1);
    else
      module.questions.resize(line.count);
    plan.modules.push_back(std::move(module));
  }
  for (const ItemLine& line : lesson.items)
    for (const std::string& name : line.names)
      if (!known.contains(name))
        return fail(line.line, name + " is no item of " + lesson.subject + " lesson " +
                                   std::to_string(lesson.number));
  if (!missing.empty()) {
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    return fail(lesson.itemsLine, "the items lack " + list);
  }
  std::vector<bool> shown(lesson.pages.size());
  for (const PlannedModule& m : plan.modules)
    for (int p : m.pages) shown[p] = true;
  for (std::size_t p = 0; p < shown.size(); ++p)
    if (!shown[p]) return fail(lesson.pages[p].line, "no item shows page " + std::to_string(p + 1));

  // The exercises' sets, then the quizzes over the whole bank.
  const int bank = static_cast<int>(lesson.questions.size());
  std::vector<const PlannedModule*> exercises;
  std::vector<int> counts;
  for (const PlannedModule& m : plan.modules)
    if (m.kind == ItemKind::Exercise) {
      exercises.push_back(&m);
      counts.push_back(static_cast<int>(m.questions.size()));
    }
  if (!exercises.empty()) {
    std::map<int, int> bySize;
    for (int c : counts) ++bySize[c];
    for (auto [size, many] : bySize)
      if (choose(bank, size, many) < many)
        return fail(exercises.front()->line,
                    std::to_string(many) + " exercises of " + std::to_string(size) +
                        " questions need more questions than the bank's " + std::to_string(bank) +
                        ", since no two exercises ask the same set");
  }
  std::vector<int> uses(bank);
  auto sets = exerciseSets(exercises, counts, bank, uses);
  if (!sets) return fail(exercises.front()->line, sets.error());
  std::size_t next = 0;
  for (PlannedModule& m : plan.modules) {
    if (m.kind == ItemKind::Exercise) m.questions = (*sets)[next++];
    if (m.kind == ItemKind::Quiz) {
      // Spread over the bank, the pages' order of topics: one from each stretch.
      const int k = static_cast<int>(m.questions.size());
      const int stretch = bank / k;
      const int offset = static_cast<int>(tools::nameHash(m.name) % static_cast<unsigned>(stretch));
      for (int i = 0; i < k; ++i) m.questions[i] = i * bank / k + std::min(offset, bank / k - 1);
      tools::Draw draw(tools::nameHash(m.name) ^ 0x9e3779b9u);
      for (int i = k - 1; i > 0; --i) std::swap(m.questions[i], m.questions[draw.below(i + 1)]);
    }
  }
  return plan;
}

}  // namespace grade6::lesson
