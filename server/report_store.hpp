#pragma once
// The stored report cards: every post a new row, none ever changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "server/report_post.hpp"
#include "server/sql.hpp"

namespace grade6::server {

struct ReceivedReport {
  ReportCard card;
  std::string remote;  // the sender's address
  std::int64_t receivedMs = 0;  // milliseconds since 1970
};

struct StoredReport {
  std::int64_t id = 0;
  std::int64_t receivedMs = 0;
  std::optional<std::string> pupilId;
  std::string grade;
  std::vector<int> values;  // the lesson values, in the table's order
  std::string remote;
};

// Inserts them all with one statement per hundred; the caller holds the transaction.
Status insertReports(SqlConnection& connection, std::span<const ReceivedReport> reports);

// Every report of one pupil, oldest first.
Result<std::vector<StoredReport>> reportsOf(SqlConnection& connection, const std::string& pupilId);
// How many reports the database holds.
Result<std::int64_t> reportCount(SqlConnection& connection);

std::vector<int> splitValues(const std::string& joined);

}  // namespace grade6::server
