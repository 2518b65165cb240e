// The sign-in page, the list of classes, the enrolment cards, the unrostered ids and the
// outcome of a roster's upload, and the page of a refusal.

#include "server/pupil_id.hpp"
#include "server/teacher_views.hpp"

namespace grade6::server {

namespace {

// Empty text yields no paragraph, so callers pass theirs in unconditionally. The escaping happens
// here; text escaped beforehand would show its entities to the reader.
std::string message(const std::string& text) {
  return text.empty() ? std::string() : "<p class=\"message\" role=\"status\">" + escape(text) + "</p>\n";
}

}  // namespace

std::string signInPage(const std::string& formToken, const std::string& text) {
  return page({"ورود معلم", {}, {}, false},
              message(text) +
                  "<form method=\"post\" action=\"/signin\" class=\"signin\">" + csrfField(formToken) +
                  "<label>نام <input name=\"name\" autocomplete=\"username\" required "
                  "maxlength=\"64\"></label>\n<label>گذرواژه <input name=\"password\" "
                  "type=\"password\" autocomplete=\"current-password\" required "
                  "maxlength=\"1024\"></label>\n<button>ورود</button></form>\n");
}

// Builds three parts: the teacher's classes, or a line saying there are none, then a form for a
// new class and one for a roster file. Both forms are there without classes too, since either can
// lead to the first one.
std::string classesPage(const PageFrame& frame, const std::vector<ClassInfo>& classes,
                        const std::string& text) {
  std::string body = message(text);
  if (classes.empty()) body += "<p>هنوز کلاسی ندارید.</p>\n";
  else {
    body += "<ul class=\"classes\">\n";
    // The link keeps the class id in ASCII digits, as part of an address; only the pupil count is
    // turned into Persian ones.
    for (const ClassInfo& info : classes)
      body += "<li><a href=\"/class/" + std::to_string(info.id) + "\">" + escape(info.name) +
              "</a> (" + persianDigits(std::to_string(info.pupils)) + " دانش‌آموز)</li>\n";
    body += "</ul>\n";
  }
  body += "<h2>کلاس تازه</h2>\n<form method=\"post\" action=\"/classes\">" + csrfField(frame.csrf) +
          "<label>نام کلاس <input name=\"name\" required maxlength=\"100\"></label> "
          "<button>ساختن</button></form>\n";
  // A browser sends a file's content only with multipart/form-data; under the default encoding
  // just the file's name would arrive. The accept list is a hint to the file chooser, so other
  // files can still be sent.
  body += "<h2>فهرست دانش‌آموزان از پرونده</h2>\n"
          "<p>پرونده‌ی CSV با ستون‌های شناسه، نام و کلاس (id, name, class). شناسه‌ی خالی یعنی "
          "شناسه‌ی تازه؛ کلاسی که نیست ساخته می‌شود.</p>\n"
          "<form method=\"post\" action=\"/roster\" enctype=\"multipart/form-data\">" +
          csrfField(frame.csrf) +
          "<input type=\"file\" name=\"roster\" accept=\".csv,text/csv\"> "
          "<button>بارگذاری</button></form>\n";
  return page(frame, body);
}

// One card a pupil, in the order given. The id appears twice: large and with dir=ltr, so that the
// right-to-left page does not reorder its parts, and again inside the enrolment command.
std::string enrolmentCards(const PageFrame& frame, const ClassInfo& info,
                           const std::vector<Pupil>& pupils) {
  std::string body = "<div class=\"cards\">\n";
  for (const Pupil& pupil : pupils)
    body += "<div class=\"card\"><p class=\"school\">" + escape(info.name) + "</p><p class=\"name\">" +
            escape(pupil.name) + "</p><p class=\"id\" dir=\"ltr\">" + escape(pupil.id) +
            "</p><p class=\"how\">grade6-enrol --storage ... " + escape(pupil.id) + "</p></div>\n";
  body += "</div>\n";
  return page(frame, body);
}

// The total of posts without an id stands below the table, as they have no id to be listed under,
// and is shown even when it is 0 or the table is left out.
std::string unrosteredPage(const PageFrame& frame, const Unrostered& found) {
  std::string body =
      "<p>کارنامه‌هایی که شناسه‌شان در فهرست هیچ کلاسی نیست. همه نگه داشته شده‌اند؛ شناسه را "
      "در فهرست کلاس بگذارید تا کارنامه‌ها آنجا دیده شوند.</p>\n";
  if (found.ids.empty()) body += "<p>هیچ.</p>\n";
  else {
    body += "<table id=\"unrostered\"><thead><tr><th>شناسه</th><th>کارنامه‌ها</th><th>آخرین</th></tr></thead><tbody>\n";
    for (const UnrosteredId& id : found.ids)
      body += "<tr><td dir=\"ltr\">" + escape(id.id) + "</td><td>" +
              persianDigits(std::to_string(id.posts)) + "</td><td>" + persianTime(id.lastMs) +
              "</td></tr>\n";
    body += "</tbody></table>\n";
  }
  body += "<p>کارنامه‌های بی‌شناسه (دستگاهی که ثبت‌نام نشده): " +
          persianDigits(std::to_string(found.withoutId)) + "</p>\n";
  return page(frame, body);
}

std::string refusalPage(const PageFrame& frame, const std::string& text) {
  return page(frame, message(text) + "<p><a href=\"/classes\">بازگشت به کلاس‌ها</a></p>\n");
}

// The problem is shown above the table and the outcomes in it, one a row; either can be present
// without the other. With no outcomes the table is left out, heading included.
std::string rosterPage(const PageFrame& frame, const std::vector<RosterOutcome>& outcomes,
                       const std::string& problem) {
  std::string body = message(problem);
  if (!outcomes.empty()) {
    body += "<table id=\"roster\"><thead><tr><th>سطر</th><th>نام</th><th>شناسه</th><th>نتیجه</th></tr></thead><tbody>\n";
    // A row is reported as added exactly when its problem is empty; otherwise the reason stands in
    // the result column.
    for (const RosterOutcome& row : outcomes)
      body += "<tr><td>" + persianDigits(std::to_string(row.line)) + "</td><td>" + escape(row.name) +
              "</td><td dir=\"ltr\">" + escape(row.id) + "</td><td>" +
              (row.problem.empty() ? std::string("افزوده شد") : escape(row.problem)) + "</td></tr>\n";
    body += "</tbody></table>\n";
  }
  body += "<p><a href=\"/classes\">بازگشت به کلاس‌ها</a></p>\n";
  return page(frame, body);
}

}  // namespace grade6::server
