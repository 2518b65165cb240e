/*
 * Gathers the database's rows into the structures the pages draw from. loadClassView joins three
 * queries by pupil id in memory, then makes one pass over the roster that fills each pupil's row
 * and the sums per lesson, and divides last. loadUnrostered does the opposite search, for reports
 * whose pupil id is on no roster. A query that fails ends either load with its error, so a
 * half-filled view is not returned.
 */
#include "server/class_view.hpp"

#include <array>
#include <map>

namespace grade6::server {

// Gives 0 for a subject without lessons, which would divide by zero, and for a report card too
// short to reach the subject's last lesson: first 3 and count 2 need at least 5 values. Values 4
// and 3 there give 7 / 2 = 3.5.
double ClassView::subjectAverage(const std::vector<int>& values, const SubjectColumns& subject) {
  if (subject.count == 0 || values.size() < subject.first + subject.count) return 0;
  int sum = 0;
  for (std::size_t i = 0; i < subject.count; ++i) sum += values[subject.first + i];
  return static_cast<double>(sum) / static_cast<double>(subject.count);
}

Result<ClassView> loadClassView(SqlConnection& c, const ClassInfo& info) {
  ClassView view;
  view.info = info;
  auto pupils = pupilsOf(c, info.id);
  if (!pupils) return Error{pupils.error()};
  const std::array<SqlParam, 1> byClass{info.id};
  // The latest report is the one with the highest id, not the highest received_ms, which yields a
  // single row per pupil even when two arrived in the same millisecond.
  auto latest = c.run(
      "SELECT r.pupil_id, r.id, r.received_ms, r.grade, r.kar, r.remote FROM reports r "
      "JOIN pupils p ON p.id = r.pupil_id WHERE p.class_id = $1 "
      "AND r.id = (SELECT MAX(l.id) FROM reports l WHERE l.pupil_id = r.pupil_id)",
      byClass);
  if (!latest) return Error{latest.error()};
  auto counts = c.run(
      "SELECT r.pupil_id, COUNT(*) FROM reports r JOIN pupils p ON p.id = r.pupil_id "
      "WHERE p.class_id = $1 GROUP BY r.pupil_id",
      byClass);
  if (!counts) return Error{counts.error()};
  std::map<std::string, StoredReport> byPupil;
  for (std::size_t r = 0; r < latest->rows.size(); ++r)
    byPupil[latest->at(r, 0).value_or("")] =
        StoredReport{latest->number(r, 1), latest->number(r, 2), latest->at(r, 0),
                     latest->at(r, 3).value_or(""), splitValues(latest->at(r, 4).value_or("")),
                     latest->at(r, 5).value_or("")};
  std::map<std::string, std::int64_t> sent;
  for (std::size_t r = 0; r < counts->rows.size(); ++r)
    sent[counts->at(r, 0).value_or("")] = counts->number(r, 1);

  const auto& table = LessonTable::instance();
  // One entry per column before any counting, so that the indexes below hold even for an empty
  // roster.
  view.lessons.assign(table.count(), {});
  std::vector<int> sums(table.count(), 0);
  for (Pupil& pupil : *pupils) {
    // The pupil is moved into the row, so from here on the id has to be read from row.pupil.
    PupilReports row{std::move(pupil), std::nullopt, 0};
    if (auto found = byPupil.find(row.pupil.id); found != byPupil.end()) {
      row.latest = found->second;
      row.sent = sent[row.pupil.id];
      // Bounded by both lengths, as a stored report may have fewer or more values than the table
      // has columns. Only values above 0 count: 4, 0 and 3 from three pupils make a sum of 7 over
      // 2 marked, an average of 3.5.
      for (std::size_t i = 0; i < table.count() && i < row.latest->values.size(); ++i)
        if (row.latest->values[i] > 0) {
          sums[i] += row.latest->values[i];
          ++view.lessons[i].marked;
        }
    }
    view.pupils.push_back(std::move(row));
  }
  for (std::size_t i = 0; i < table.count(); ++i)
    if (view.lessons[i].marked)
      view.lessons[i].average = static_cast<double>(sums[i]) / view.lessons[i].marked;
  return view;
}

Result<Unrostered> loadUnrostered(SqlConnection& c) {
  Unrostered found;
  // Rows with a null id are left out here, as they would form a group of their own, and are
  // counted by the second query.
  auto ids = c.run(
      "SELECT pupil_id, COUNT(*), MAX(received_ms) FROM reports WHERE pupil_id IS NOT NULL "
      "AND NOT EXISTS (SELECT 1 FROM pupils p WHERE p.id = reports.pupil_id) "
      "GROUP BY pupil_id ORDER BY MAX(received_ms) DESC LIMIT 500");
  if (!ids) return Error{ids.error()};
  for (std::size_t r = 0; r < ids->rows.size(); ++r)
    found.ids.push_back({ids->at(r, 0).value_or(""), ids->number(r, 1), ids->number(r, 2)});
  auto nulls = c.run("SELECT COUNT(*) FROM reports WHERE pupil_id IS NULL");
  if (!nulls) return Error{nulls.error()};
  found.withoutId = nulls->number(0, 0);
  return found;
}

}  // namespace grade6::server
