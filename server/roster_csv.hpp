#pragma once
// A roster as a spreadsheet saves it: CSV (RFC 4180: fields in double quotes may hold commas,
// quotes doubled and line breaks; a byte-order mark at the start is skipped), one pupil a row,
// the columns id, name and class. A first row that names its columns (id/name/class, or
// شناسه/نام/کلاس) sets their order; an empty id asks for a new one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace grade6::server {

inline constexpr std::size_t kMaxRosterRows = 2000;

struct RosterRow {
  std::size_t line = 0;  // where the row starts in the file, from 1
  std::optional<std::string> id;
  std::string name;
  std::string className;
};

// Fails for a file that is no CSV (an unclosed quote) or has too many rows; a row with a
// wrong number of fields is kept with an empty name, for its own refusal.
platform::Result<std::vector<RosterRow>> readRoster(std::string_view text);

// The fields of each record, as read.
platform::Result<std::vector<std::vector<std::string>>> readCsv(std::string_view text,
                                                                std::size_t maxRecords,
                                                                std::vector<std::size_t>* lines = nullptr);

}  // namespace grade6::server
