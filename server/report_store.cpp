/*
 * Writes received reports to the reports table and reads them back as StoredReport. Inserts bind
 * many rows into one statement, and reads split the stored value text into numbers again. A
 * database error is passed up as it came, and no function here opens a transaction.
 */
#include "server/report_store.hpp"

#include <algorithm>
#include <array>

namespace grade6::server {

namespace {

constexpr std::size_t kRowsPerStatement = 100;

// "INSERT ... VALUES ($1, ..., $5), ($6, ..., $10), ..." for `rows` rows.
const std::string& insertStatement(std::size_t rows) {
  // Built once, on first use; the language makes that initialisation safe between committer
  // threads. Entry 0 stays empty, so `rows` must be 1 to kRowsPerStatement.
  static const auto statements = [] {
    std::vector<std::string> texts(kRowsPerStatement + 1);
    for (std::size_t n = 1; n <= kRowsPerStatement; ++n) {
      std::string text =
          "INSERT INTO reports (received_ms, pupil_id, grade, kar, remote) VALUES ";
      for (std::size_t r = 0; r < n; ++r) {
        text += r ? ", (" : "(";
        // Numbering runs on across rows: the second row (r = 1) takes $6 to $10.
        for (std::size_t c = 0; c < 5; ++c)
          text += (c ? ", $" : "$") + std::to_string(r * 5 + c + 1);
        text += ')';
      }
      texts[n] = std::move(text);
    }
    return texts;
  }();
  return statements[rows];
}

}  // namespace

// Reads every second character, so "0,3,4" gives 0, 3, 4. This holds only for one-digit values
// with a single comma between, as readReportPost lets through; an empty text gives no values.
std::vector<int> splitValues(const std::string& joined) {
  std::vector<int> values;
  for (std::size_t at = 0; at < joined.size(); at += 2) values.push_back(joined[at] - '0');
  return values;
}

Status insertReports(SqlConnection& connection, std::span<const ReceivedReport> reports) {
  std::vector<SqlParam> params;
  while (!reports.empty()) {
    // 250 reports go out as 100, 100 and 50.
    const std::size_t rows = std::min(reports.size(), kRowsPerStatement);
    params.clear();
    // Five parameters per report, in the column order of insertStatement; the two must change
    // together.
    for (const ReceivedReport& report : reports.first(rows)) {
      params.emplace_back(report.receivedMs);
      // A report without a pupil id is stored as NULL, which `pupil_id = $1` never matches:
      // reportCount includes it, reportsOf does not.
      if (report.card.pupilId)
        params.emplace_back(*report.card.pupilId);
      else
        params.emplace_back(nullptr);
      params.emplace_back(report.card.grade);
      params.emplace_back(report.card.values);
      params.emplace_back(report.remote);
    }
    // Rows of earlier statements are already in the transaction when a later one fails, so the
    // caller has to roll back.
    if (auto inserted = connection.run(insertStatement(rows), params); !inserted)
      return Error{inserted.error()};
    reports = reports.subspan(rows);
  }
  return {};
}

Result<std::vector<StoredReport>> reportsOf(SqlConnection& connection,
                                            const std::string& pupilId) {
  const std::array<SqlParam, 1> params{pupilId};
  auto rows = connection.run(
      "SELECT id, received_ms, pupil_id, grade, kar, remote FROM reports WHERE pupil_id = $1 "
      "ORDER BY id",
      params);
  if (!rows) return Error{rows.error()};
  std::vector<StoredReport> reports;
  for (std::size_t r = 0; r < rows->rows.size(); ++r)
    reports.push_back({rows->number(r, 0), rows->number(r, 1), rows->at(r, 2),
                       rows->at(r, 3).value_or(""), splitValues(rows->at(r, 4).value_or("")),
                       rows->at(r, 5).value_or("")});
  return reports;
}

Result<std::int64_t> reportCount(SqlConnection& connection) {
  auto rows = connection.run("SELECT COUNT(*) FROM reports");
  if (!rows) return Error{rows.error()};
  return rows->number(0, 0);
}

}  // namespace grade6::server
