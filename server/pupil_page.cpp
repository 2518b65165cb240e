// A pupil's page: the subject averages over time as a picture, and every report card received.

#include "server/teacher_views.hpp"

namespace grade6::server {

std::string pupilPage(const PageFrame& frame, const ClassInfo& info, const Pupil& pupil,
                      const std::vector<StoredReport>& reports) {
  const auto& table = LessonTable::instance();
  // The class name and pupil id are stored text, so both pass through escape before they enter the
  // markup.
  std::string body = "<p><a href=\"/class/" + std::to_string(info.id) + "\">" + escape(info.name) +
                     "</a> · شناسه <span dir=\"ltr\">" + escape(pupil.id) + "</span></p>\n";
  // Returns early, so the plot and the table below have at least one report to work with.
  if (reports.empty()) return page(frame, body + "<p>هنوز کارنامه‌ای نرسیده است.</p>\n");
  body += "<figure>" + subjectPlot(reports) + "<figcaption>میانگین هر درس در هر کارنامه</figcaption></figure>\n";
  body += "<table id=\"reports\"><thead><tr><th>زمان</th>";
  for (const SubjectColumns& subject : table.subjects()) body += "<th>" + escape(subject.title) + "</th>";
  body += "</tr></thead><tbody>\n";
  // Walked backwards: with reports in the order reportsOf gives them, by rising id, the newest row
  // lands on top.
  for (auto report = reports.rbegin(); report != reports.rend(); ++report) {
    body += "<tr data-report=\"" + std::to_string(report->id) + "\"><td>" +
            persianTime(report->receivedMs) + "</td>";
    // The same subjects in the same order as the heading row, which keeps each average under its
    // title.
    for (const SubjectColumns& subject : table.subjects())
      body += "<td>" + persianDecimal(ClassView::subjectAverage(report->values, subject)) + "</td>";
    body += "</tr>\n";
  }
  return page(frame, body + "</tbody></table>\n");
}

}  // namespace grade6::server
