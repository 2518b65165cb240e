#pragma once
// The constant table of the nine subjects and their 133 downloadable items (130 lessons and the
// three extra modules of olum), generated once from the subject rows and the naming rules. The
// records live for the whole run and are shared by every Catalogue; the only run-time fact about
// an item is whether its marker exists, asked afresh at each call.

#include <span>
#include <string_view>
#include <vector>

#include "content/lesson_record.hpp"
#include "content/subject_record.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

class Catalogue {
 public:
  // `storage` must outlive the catalogue; only the readiness calls look at it.
  explicit Catalogue(const platform::Storage& storage) : storage_(storage) {}

  // In subject-digit order.
  std::span<const SubjectRecord> subjects() const;
  // Every item, subject by subject, each in ascending number.
  std::span<const LessonRecord* const> items() const;

  // None (null) for anything that names no subject or item.
  const SubjectRecord* subjectByDigit(int digit) const;
  const SubjectRecord* subjectByLabel(std::string_view screenLabel) const;
  const SubjectRecord* subjectByPlanet(int planet) const;
  const LessonRecord* lessonById(LessonId id) const;

  // The item's marker exists, as a file or a folder; what it holds is not looked at.
  bool isLessonReady(const LessonRecord& lesson) const;
  // Both pack folders exist and neither pack archive does.
  bool packsReady() const;

 private:
  const platform::Storage& storage_;
};

}  // namespace grade6
