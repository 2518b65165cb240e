#include "report/lesson_values.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "store/database.hpp"

namespace grade6 {

namespace {

// Far beyond any score, and small enough that no sum of a lesson's scores overflows.
constexpr double kNumberLimit = 1e9;

// The number a score text reads as, fraction dropped; 0 when it is no number.
long long scoreNumber(const std::optional<std::string>& score) {
  if (!score || score->empty()) return 0;
  double number = 0;
  const char* end = score->data() + score->size();
  auto [rest, error] = std::from_chars(score->data(), end, number);
  if (error != std::errc() || rest != end || !(std::fabs(number) < kNumberLimit)) return 0;
  return static_cast<long long>(std::trunc(number));
}

// "o_f3_i12" gives 12.
int exerciseNumber(const std::string& testId) {
  std::size_t at = testId.rfind("_i");
  int number = 0;
  if (at != std::string::npos)
    std::from_chars(testId.data() + at + 2, testId.data() + testId.size(), number);
  return number;
}

}  // namespace

int mid(std::span<const std::optional<std::string>> scores, platform::DebugLog& log) {
  assert(!scores.empty() && "every lesson value has an exercise");
  log.write("length=" + std::to_string(scores.size()));
  long long sum = 0;
  for (const auto& score : scores) {
    sum += scoreNumber(score);
    log.write("sum=" + std::to_string(sum));
  }
  return static_cast<int>(
      std::floor(static_cast<double>(sum) / static_cast<double>(scores.size())));
}

LessonValues::LessonValues(const Catalogue& catalogue, const LessonItems& items) {
  for (std::string_view folder : kSubjectOrder) {
    auto subject = std::find_if(catalogue.subjects().begin(), catalogue.subjects().end(),
                                [folder](const SubjectRecord& s) { return s.folder == folder; });
    if (subject == catalogue.subjects().end()) continue;
    for (const LessonRecord& lesson : subject->lessons) {
      if (!lesson.screenLabel) continue;
      LessonValueRow row{"k_" + subject->buttonPrefix + std::to_string(lesson.number),
                         &*subject,
                         lesson.number,
                         {}};
      for (const LessonItem& item : items.itemsOfLesson(lesson.lessonId))
        if (item.kind == ItemKind::Exercise) row.testIds.push_back(item.testId);
      // A lesson without exercises has no value.
      if (row.testIds.empty()) continue;
      std::stable_sort(row.testIds.begin(), row.testIds.end(),
                       [](const std::string& a, const std::string& b) {
                         return exerciseNumber(a) < exerciseNumber(b);
                       });
      rows_.push_back(std::move(row));
    }
  }
}

std::vector<const LessonValueRow*> LessonValues::rowsOf(std::string_view folder) const {
  std::vector<const LessonValueRow*> rows;
  for (const LessonValueRow& row : rows_)
    if (row.subject->folder == folder) rows.push_back(&row);
  return rows;
}

void LessonValues::compute(const Database& database, platform::DebugLog& log) {
  std::vector<int> values;
  values.reserve(rows_.size());
  std::vector<std::optional<std::string>> scores;
  for (const LessonValueRow& row : rows_) {
    scores.clear();
    for (const std::string& testId : row.testIds) scores.push_back(database.score(testId + "v"));
    values.push_back(mid(scores, log));
  }
  values_ = std::move(values);
}

bool LessonValues::names(std::string_view name) const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [name](const LessonValueRow& row) { return row.name == name; });
}

std::optional<int> LessonValues::value(std::string_view name) const {
  if (!computed()) return std::nullopt;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].name == name) return values_[i];
  return std::nullopt;
}

std::string LessonValues::joined() const {
  std::string text;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(computed() ? values_[i] : 0);
  }
  return text;
}

}  // namespace grade6
