#pragma once
// What a class's page shows, read from the database: each pupil of the roster with their latest
// report card and how many they sent; from it, each subject's average per pupil, and each
// lesson's class average over the pupils who have a mark in it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/lesson_table.hpp"
#include "server/report_store.hpp"
#include "server/rosters.hpp"

namespace grade6::server {

struct PupilReports {
  Pupil pupil;
  std::optional<StoredReport> latest;
  std::int64_t sent = 0;
};

struct LessonSummary {
  double average = 0;  // over the pupils with a mark (a value of 1 to 4)
  int marked = 0;      // how many pupils have one
};

struct ClassView {
  ClassInfo info;
  std::vector<PupilReports> pupils;  // by name
  std::vector<LessonSummary> lessons;  // one per lesson column

  // The mean of a subject's lesson values in the report card (lessons without a mark count
  // 0, as the app counts exercises not done).
  static double subjectAverage(const std::vector<int>& values, const SubjectColumns& subject);
};

Result<ClassView> loadClassView(SqlConnection& c, const ClassInfo& info);

struct UnrosteredId {
  std::string id;
  std::int64_t posts = 0;
  std::int64_t lastMs = 0;
};
struct Unrostered {
  std::vector<UnrosteredId> ids;  // the most recent first, at most 500
  std::int64_t withoutId = 0;     // posts whose id was the text null
};
Result<Unrostered> loadUnrostered(SqlConnection& c);

}  // namespace grade6::server
