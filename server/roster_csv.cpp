/*
 * Reads a class list from CSV text in two layers. readCsv splits the text into records of fields
 * and can note the line each began on; readRoster then assigns the fields to id, name and class,
 * by the headings of the first row or else in that fixed order. Rows keep their line numbers, and
 * a row that does not fit stays in the result with only its line set.
 */
#include "server/roster_csv.hpp"

#include <algorithm>

namespace grade6::server {

namespace {

std::string trimmed(std::string text) {
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && space(text[start])) ++start;
  return text.substr(start);
}

enum class Column { Id, Name, Class, Other };

// Headings match in any ASCII case. An unknown one becomes Other, which still counts as a column
// but has its values dropped.
Column columnOf(const std::string& heading) {
  std::string word = trimmed(heading);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "id" || word == "شناسه") return Column::Id;
  if (word == "name" || word == "نام") return Column::Name;
  if (word == "class" || word == "کلاس") return Column::Class;
  return Column::Other;
}

}  // namespace

platform::Result<std::vector<std::vector<std::string>>> readCsv(std::string_view text,
                                                                std::size_t maxRecords,
                                                                std::vector<std::size_t>* lines) {
  // A byte order mark would otherwise stick to the first heading and keep "id" from matching.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  // fieldStarted stays true after a closing quote, so a later quote in that field is plain text,
  // as it is in a"b.
  bool quoted = false, fieldStarted = false;
  std::size_t line = 1, recordLine = 1;
  auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&]() -> bool {
    endField();
    // An empty line makes one empty field and is skipped, without counting towards maxRecords. A
    // line of just "," makes two and is kept.
    const bool blank = record.size() == 1 && record[0].empty();
    if (!blank) {
      if (records.size() >= maxRecords) return false;
      records.push_back(std::move(record));
      if (lines) lines->push_back(recordLine);
    }
    record.clear();
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        // A doubled quote inside quotes stands for one: "a""b" reads as a"b.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"' && !fieldStarted && field.empty()) {
      quoted = fieldStarted = true;
    } else if (c == ',' || c == ';') {
      endField();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (!endRecord()) return platform::Error{"more than " + std::to_string(maxRecords) + " rows"};
      recordLine = ++line;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (quoted) return platform::Error{"a quote that is never closed, from line " + std::to_string(recordLine)};
  // Takes in a last row without a line end; after "a," the record still gains its empty second
  // field.
  if (!field.empty() || !record.empty())
    if (!endRecord()) return platform::Error{"more than " + std::to_string(maxRecords) + " rows"};
  return records;
}

platform::Result<std::vector<RosterRow>> readRoster(std::string_view text) {
  std::vector<std::size_t> lines;
  // One record more than the rows, for a first row of names.
  auto records = readCsv(text, kMaxRosterRows + 1, &lines);
  // readCsv names the limit it was given, one too many here, so the message is made anew. The test
  // depends on the wording of readCsv's error.
  if (!records && records.error().starts_with("more than"))
    return platform::Error{"more than " + std::to_string(kMaxRosterRows) + " rows"};
  if (!records) return platform::Error{records.error()};
  std::vector<Column> order{Column::Id, Column::Name, Column::Class};
  std::size_t first = 0;
  if (!records->empty()) {
    std::vector<Column> named;
    for (const std::string& heading : records->front()) named.push_back(columnOf(heading));
    // Only a name column makes the first row a heading: "Name,Class" sets a two-column order,
    // while a row without one is read as data.
    if (std::find(named.begin(), named.end(), Column::Name) != named.end()) {
      order = named;
      first = 1;
    }
  }
  // Without a heading, the extra record allowed above would be a row too many. `first` is 1 only
  // when a record exists, so the subtraction cannot wrap.
  if (records->size() - first > kMaxRosterRows)
    return platform::Error{"more than " + std::to_string(kMaxRosterRows) + " rows"};
  std::vector<RosterRow> rows;
  for (std::size_t r = first; r < records->size(); ++r) {
    const auto& fields = (*records)[r];
    RosterRow row;
    row.line = lines[r];
    // The field count must equal the column count exactly, which also keeps order[f] in range
    // below.
    if (fields.size() != order.size()) {
      rows.push_back(std::move(row));
      continue;
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
      std::string value = trimmed(fields[f]);
      switch (order[f]) {
        case Column::Id:
          if (!value.empty()) row.id = value;
          break;
        case Column::Name: row.name = value; break;
        case Column::Class: row.className = value; break;
        case Column::Other: break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace grade6::server
