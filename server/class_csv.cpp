// The class's table for a spreadsheet: UTF-8 with a byte-order mark (so that a spreadsheet
// reads the Persian as Persian), a heading row, then one row per pupil with the time of their
// latest report card and its 92 values.

#include <ctime>

#include "server/teacher_views.hpp"

namespace grade6::server {

namespace {

// Quoted when it must be; a text that a spreadsheet would take for a formula gets a leading
// apostrophe, so that a name from a roster never runs as one.
std::string csvField(const std::string& text) {
  std::string value = text;
  if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' ||
                         value[0] == '\t' || value[0] == '\r'))
    value = "'" + value;
  if (value.find_first_of(",\"\r\n;") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string isoTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

std::string classCsv(const ClassView& view) {
  const auto& table = LessonTable::instance();
  std::string csv = "\xEF\xBB\xBF";
  csv += "شناسه,نام,آخرین کارنامه";
  for (const LessonColumn& column : table.columns()) csv += "," + csvField(column.label);
  csv += "\r\n";
  for (const PupilReports& row : view.pupils) {
    csv += csvField(row.pupil.id) + "," + csvField(row.pupil.name) + "," +
           (row.latest ? isoTime(row.latest->receivedMs) : std::string());
    for (std::size_t i = 0; i < table.count(); ++i)
      csv += "," + (row.latest && i < row.latest->values.size() ? std::to_string(row.latest->values[i])
                                                                : std::string());
    csv += "\r\n";
  }
  return csv;
}

}  // namespace grade6::server
