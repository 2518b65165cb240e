#include "tools/make-content/lesson_modules.hpp"

#include <span>
#include <string_view>

#include "content/subject_record.hpp"

namespace grade6::tools {

namespace {

// How many modules of each kind a lesson has. A row with lesson 0 holds for every lesson of its
// subject that has no row of its own.
struct ModuleCounts {
  std::string_view subject;
  int lesson;
  int unscored;
  int exercises;
  int quizzes;
  std::span<const std::string_view> named = {};  // unscored, named individually
};

constexpr std::string_view kNamaz[] = {"namaz_s_a1", "namaz_s_a2", "namaz_z_a1", "namaz_a_a1",
                                       "namaz_a_a2"};

const ModuleCounts kTable[] = {
    {"olum", 1, 1, 1, 1},    {"olum", 2, 1, 2, 0},          {"olum", 3, 1, 2, 1},
    {"olum", 4, 1, 2, 1},    {"olum", 5, 1, 2, 1},          {"olum", 6, 1, 2, 0},
    {"olum", 7, 1, 2, 0},    {"olum", 8, 1, 2, 0},          {"olum", 9, 2, 2, 0},
    {"olum", 10, 2, 2, 1},   {"olum", 11, 1, 2, 1},         {"olum", 12, 1, 2, 0},
    {"olum", 13, 2, 2, 1},   {"olum", 14, 1, 2, 1},         {"ejtemai", 0, 0, 1, 0},
    {"farsi", 0, 1, 1, 0},   {"Riazi", 1, 4, 30, 0},        {"Riazi", 2, 4, 13, 0},
    {"Riazi", 3, 3, 20, 0},  {"Riazi", 4, 3, 15, 0},        {"Riazi", 5, 2, 21, 0},
    {"Riazi", 6, 3, 17, 0},  {"Riazi", 7, 1, 13, 0},        {"dikte", 0, 1, 2, 0},
    {"dikte", 6, 1, 1, 0},   {"dikte", 9, 1, 1, 0},         {"dikte", 17, 1, 1, 0},
    {"qoran", 0, 3, 0, 0},   {"qoran", 1, 2, 0, 0, kNamaz}, {"sher", 0, 1, 0, 0},
    {"talebox", 0, 1, 0, 0}, {"Asemani", 0, 0, 1, 0},
};

const ModuleCounts* countsFor(std::string_view subject, int lesson) {
  const ModuleCounts* every = nullptr;
  for (const auto& row : kTable) {
    if (row.subject != subject) continue;
    if (row.lesson == lesson) return &row;
    if (row.lesson == 0) every = &row;
  }
  return every;
}

}  // namespace

std::vector<LessonModule> lessonModules(const LessonRecord& item) {
  if (item.kind == LessonKind::ExtraModule) return {{*item.moduleName, ModuleKind::Unscored}};
  const ModuleCounts* counts = countsFor(item.subject->folder, item.number);
  if (!counts) return {};

  const std::string prefix = item.subject->buttonPrefix + std::to_string(item.number) + "_";
  std::vector<LessonModule> modules;
  auto add = [&](std::string_view group, int count, ModuleKind kind) {
    for (int k = 1; k <= count; ++k)
      modules.push_back({prefix + std::string(group) + std::to_string(k), kind});
  };
  add("a", counts->unscored, ModuleKind::Unscored);
  add("i", counts->exercises, ModuleKind::Exercise);
  add("az", counts->quizzes, ModuleKind::Quiz);
  for (std::string_view name : counts->named)
    modules.push_back({std::string(name), ModuleKind::Unscored});
  return modules;
}

}  // namespace grade6::tools
