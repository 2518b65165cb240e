// A class's page: pupils by subjects, then each subject's pupils by lessons with the class's
// average and count per lesson, the pupils who never sent a report card, and the forms that
// add to the roster. The print view is the same tables without the forms.

#include "report/report_marks.hpp"
#include "server/teacher_views.hpp"

namespace grade6::server {

namespace {

// A mark's caption, or a dash when markCaption gives none for the number, so that a cell is never
// left blank.
std::string markCell(int value) {
  const std::string_view caption = markCaption(value);
  return caption.empty() ? std::string("—") : std::string(caption);
}

// The page's links and form action are built here from the class's id, with `rest` appended as
// given: id 7 and "/print" make "/class/7/print". The result goes into a quoted attribute, so
// `rest` must be escaped already.
std::string classLink(const ClassInfo& info, const std::string& rest = {}) {
  return "/class/" + std::to_string(info.id) + rest;
}

// One row per pupil, those without a report card included. The header and the rows walk
// table.subjects() in the same order, which keeps the columns aligned.
std::string subjectsTable(const ClassView& view) {
  const auto& table = LessonTable::instance();
  std::string html = "<table id=\"subjects\"><thead><tr><th>نام</th><th>شناسه</th><th>آخرین کارنامه</th>";
  for (const SubjectColumns& subject : table.subjects()) html += "<th>" + escape(subject.title) + "</th>";
  html += "</tr></thead><tbody>\n";
  for (const PupilReports& row : view.pupils) {
    html += "<tr data-pupil=\"" + escape(row.pupil.id) + "\"><td><a href=\"" +
            classLink(view.info, "/pupil/" + escape(row.pupil.id)) + "\">" + escape(row.pupil.name) +
            "</a></td><td dir=\"ltr\">" + escape(row.pupil.id) + "</td><td>" +
            (row.latest ? persianTime(row.latest->receivedMs) : std::string("هرگز")) + "</td>";
    for (const SubjectColumns& subject : table.subjects()) {
      // Without a report card the cell has a dash and no data-average, which sets it apart from a
      // real average of 0.
      if (!row.latest) {
        html += "<td data-subject=\"" + subject.folder + "\">—</td>";
        continue;
      }
      const double average = ClassView::subjectAverage(row.latest->values, subject);
      // The cast drops the fraction for the caption, while the small number is rounded to a tenth:
      // values 3, 3, 3 and 2 average 2.75, shown as the caption of 2 beside ۲٫۸.
      html += "<td data-subject=\"" + subject.folder + "\" data-average=\"" +
              std::to_string(average) + "\">" + markCell(static_cast<int>(average)) +
              " <small>" + persianDecimal(average) + "</small></td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody></table>\n";
}

// Lesson i of the subject is at subject.first + i in the table's columns, in a report card's
// values and in view.lessons alike. A change to the order of one has to reach all three.
std::string lessonsTable(const ClassView& view, const SubjectColumns& subject) {
  const auto& table = LessonTable::instance();
  std::string html = "<section id=\"subject-" + subject.folder + "\"><h2>" + escape(subject.title) +
                     "</h2>\n<div class=\"wide\"><table class=\"lessons\"><thead><tr><th>نام</th>";
  for (std::size_t i = 0; i < subject.count; ++i)
    html += "<th title=\"" + escape(table.columns()[subject.first + i].label) + "\">" +
            persianDigits(std::to_string(table.columns()[subject.first + i].lesson)) + "</th>";
  html += "</tr></thead><tbody>\n";
  for (const PupilReports& row : view.pupils) {
    // These pupils get no row here; classPage names them in its own list.
    if (!row.latest) continue;
    html += "<tr><th>" + escape(row.pupil.name) + "</th>";
    for (std::size_t i = 0; i < subject.count; ++i) {
      const LessonColumn& column = table.columns()[subject.first + i];
      // The raw number goes into data-value and the class (3 gives "m3"), and markCell makes the
      // visible text.
      const int value = row.latest->values[subject.first + i];
      html += "<td data-pupil=\"" + escape(row.pupil.id) + "\" data-lesson=\"" + column.name +
              "\" data-value=\"" + std::to_string(value) + "\" class=\"m" + std::to_string(value) +
              "\">" + markCell(value) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody><tfoot><tr><th>میانگین کلاس</th>";
  for (std::size_t i = 0; i < subject.count; ++i) {
    const LessonSummary& lesson = view.lessons[subject.first + i];
    // The average stays 0 when nobody has a mark, so `marked` decides between a number and a dash.
    html += "<td data-lesson=\"" + table.columns()[subject.first + i].name + "\">" +
            (lesson.marked ? persianDecimal(lesson.average) : std::string("—")) + "</td>";
  }
  html += "</tr><tr><th>دارای نمره</th>";
  for (std::size_t i = 0; i < subject.count; ++i)
    html += "<td>" + persianDigits(std::to_string(view.lessons[subject.first + i].marked)) + "</td>";
  return html + "</tr></tfoot></table></div></section>\n";
}

}  // namespace

std::string classPage(const PageFrame& frame, const ClassView& view, const std::string& message) {
  std::string body;
  if (!message.empty()) body += "<p class=\"message\" role=\"status\">" + escape(message) + "</p>\n";
  if (!frame.print)
    body += "<p class=\"actions\"><a href=\"" + classLink(view.info, "/print") +
            "\">نسخه‌ی چاپی</a> · <a href=\"" + classLink(view.info, "/export.csv") +
            "\" download>جدول (CSV)</a> · <a href=\"" + classLink(view.info, "/cards") +
            "\">کارت‌های ثبت‌نام</a></p>\n";
  if (view.pupils.empty()) body += "<p>فهرست این کلاس خالی است.</p>\n";
  else body += subjectsTable(view);

  // Gathered before its heading is written, so that the heading and the list appear only when
  // there is someone to name.
  std::string never;
  for (const PupilReports& row : view.pupils)
    if (!row.latest)
      never += "<li data-pupil=\"" + escape(row.pupil.id) + "\">" + escape(row.pupil.name) +
               " <span dir=\"ltr\">" + escape(row.pupil.id) + "</span></li>";
  if (!never.empty())
    body += "<h2>هنوز کارنامه‌ای نفرستاده‌اند</h2>\n<ul id=\"never\">" + never + "</ul>\n";

  // Runs for an empty roster too: the sections then have no pupil rows, dashes for averages and
  // zeros for counts.
  for (const SubjectColumns& subject : LessonTable::instance().subjects())
    body += lessonsTable(view, subject);

  if (!frame.print)
    body += "<h2>دانش‌آموز تازه</h2>\n<form method=\"post\" action=\"" + classLink(view.info, "/pupils") +
            "\">" + csrfField(frame.csrf) +
            "<label>نام <input name=\"name\" required maxlength=\"100\"></label> "
            "<button>افزودن</button></form>\n";
  return page(frame, body);
}

}  // namespace grade6::server
