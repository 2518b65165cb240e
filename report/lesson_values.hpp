#pragma once
// The 92 lesson values of the report card: for each lesson of six subjects that has exercises,
// the integer average of its exercises' scores. The rows and their exercises come from the item
// table once; the values are computed from the score map on each tap of the report card button
// and are unset before the first.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/catalogue.hpp"
#include "lessons/lesson_items.hpp"
#include "platform/log/debug_log.hpp"

namespace grade6 {

class Database;

// The integer average of `scores` (at least one): each score's number with its fraction
// dropped, absent, empty or not a number counting 0, summed and divided by the count, rounded
// down. Logs "length=" with the count, then "sum=" with the running sum after each score.
int mid(std::span<const std::optional<std::string>> scores, platform::DebugLog& log);

struct LessonValueRow {
  std::string name;  // "k_o_f3": "k_", the subject's exercise prefix, "_f" and the lesson
  const SubjectRecord* subject = nullptr;
  int lesson = 0;
  std::vector<std::string> testIds;  // the lesson's exercises, in ascending exercise number
};

class LessonValues {
 public:
  static constexpr std::size_t kCount = 92;
  // The subjects that have values, in the order in which they are computed and sent.
  static constexpr std::string_view kSubjectOrder[] = {"ejtemai", "Asemani", "dikte",
                                                       "farsi",   "olum",    "Riazi"};

  // Both must outlive the values.
  LessonValues(const Catalogue& catalogue, const LessonItems& items);

  // In the fixed order: subject by subject, lessons ascending.
  std::span<const LessonValueRow> rows() const { return rows_; }
  // The rows of one subject folder ("olum"), lessons ascending.
  std::vector<const LessonValueRow*> rowsOf(std::string_view folder) const;

  // Overwrites every value from the score map as it is now.
  void compute(const Database& database, platform::DebugLog& log);
  bool computed() const { return !values_.empty(); }
  // Whether a lesson value has that name, computed or not.
  bool names(std::string_view name) const;
  // None before the first computation, and for a name that is no lesson value.
  std::optional<int> value(std::string_view name) const;
  // The values in the fixed order joined by ","; zeros before the first computation.
  std::string joined() const;

 private:
  std::vector<LessonValueRow> rows_;
  std::vector<int> values_;  // parallel to rows_ once computed
};

}  // namespace grade6
