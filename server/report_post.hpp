#pragma once
// The report card's post as the app sends it (form fields id1, kar1, grade1), read and checked.
// A post is taken whole or refused with the reason for the log line; nothing of a refused post
// is kept.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace grade6::server {

inline constexpr std::size_t kMaxPostBytes = 16 * 1024;
inline constexpr std::size_t kMaxIdBytes = 64;
// The grades whose report cards the server knows.
inline constexpr std::string_view kKnownGrades[] = {"grd06"};

struct ReportCard {
  std::optional<std::string> pupilId;  // none for the text "null": the app has no user row
  std::string grade;
  std::string values;  // the lesson values, as posted: "0,3,4,..."
};

platform::Result<ReportCard> readReportPost(std::string_view contentType, std::string_view body);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text);
// A pupil id the server keeps: 1 to 64 bytes of UTF-8 without control characters.
std::optional<std::string> idFault(std::string_view id);

}  // namespace grade6::server
