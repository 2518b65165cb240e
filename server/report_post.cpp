/*
 * Turns a posted form into a ReportCard or the first fault found. Size and content type are tested
 * before the form is parsed, then come grade, values and id. The card is filled only after every
 * check has passed. The UTF-8 decoder underneath serves both isUtf8 and the id check.
 */
#include "server/report_post.hpp"

#include <algorithm>

#include "server/form_fields.hpp"
#include "server/lesson_table.hpp"

namespace grade6::server {

namespace {

// Decodes the code point at `at`, or returns -1 for a broken sequence.
long nextCodePoint(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  // The lead byte's high bits give the length: 0xD8 >> 5 is 6, so two bytes. 0 marks a byte that
  // cannot start a sequence.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return -1;
  // The mask keeps the lead's payload bits. For 0xD8 0xB4 that is 0x18, and the next byte's six
  // bits make it 0x634.
  long point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next >> 6) != 2) return -1;
    point = (point << 6) | (next & 0x3F);
  }
  // The least code point that needs each length, indexed by length. 0xC0 0x80 decodes to 0, below
  // 0x80, and is refused as overlong.
  static constexpr long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return -1;
  // `at` moves only on success, so a caller must stop at -1 or it would loop on the same byte.
  at += static_cast<std::size_t>(length);
  return point;
}

std::optional<std::string> valuesFault(std::string_view values) {
  const std::size_t expected = LessonTable::instance().count();
  std::size_t count = 0;
  // The value is checked before the loop can end, so an empty text fails as value 1 and "0,3,"
  // fails at value 3. What passes is single digits with single commas between them, the form
  // splitValues depends on.
  while (true) {
    std::size_t comma = values.find(',');
    std::string_view value = values.substr(0, comma);
    ++count;
    if (value.size() != 1 || value[0] < '0' || value[0] > '4')
      return "kar1 value " + std::to_string(count) + " is not one of 0 to 4";
    if (comma == std::string_view::npos) break;
    values.remove_prefix(comma + 1);
  }
  if (count != expected)
    return "kar1 holds " + std::to_string(count) + " values, not " + std::to_string(expected);
  return std::nullopt;
}

}  // namespace

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (nextCodePoint(text, at) < 0) return false;
  return true;
}

// The fault is a phrase without a subject; readReportPost puts "id1 " in front.
std::optional<std::string> idFault(std::string_view id) {
  if (id.empty()) return "is empty";
  if (id.size() > kMaxIdBytes) return "is over " + std::to_string(kMaxIdBytes) + " bytes";
  for (std::size_t at = 0; at < id.size();) {
    long point = nextCodePoint(id, at);
    if (point < 0) return "is not UTF-8";
    if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return "holds a control character";
  }
  return std::nullopt;
}

platform::Result<ReportCard> readReportPost(std::string_view contentType, std::string_view body) {
  if (body.size() > kMaxPostBytes)
    return platform::Error{"the body is over " + std::to_string(kMaxPostBytes) + " bytes"};
  if (!isFormType(contentType)) return platform::Error{"the body is not form-encoded"};
  auto fields = parseForm(body);
  if (!fields) return platform::Error{"the form has " + fields.error()};
  auto id = field(*fields, "id1");
  auto values = field(*fields, "kar1");
  auto grade = field(*fields, "grade1");
  if (!grade || std::find(std::begin(kKnownGrades), std::end(kKnownGrades), *grade) ==
                    std::end(kKnownGrades))
    return platform::Error{"grade1 is no known grade"};
  if (!values) return platform::Error{"kar1 is missing"};
  if (auto fault = valuesFault(*values)) return platform::Error{*fault};
  if (!id) return platform::Error{"id1 is missing"};
  if (auto fault = idFault(*id)) return platform::Error{"id1 " + *fault};
  ReportCard card;
  if (*id != "null") card.pupilId = std::move(*id);
  card.grade = std::move(*grade);
  card.values = std::move(*values);
  return card;
}

}  // namespace grade6::server
