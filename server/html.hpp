#pragma once
// What the teachers' pages are made of: text escaped for HTML (everything that came from a
// pupil, a roster or a teacher goes through escape), Persian digits, times in the Persian
// calendar, and the frame of a page: Persian, right to left, one stylesheet, no script.

#include <cstdint>
#include <string>
#include <string_view>

namespace grade6::server {

// & < > " ' as character references: safe in text and in a quoted attribute.
std::string escape(std::string_view text);

// The ASCII digits of `text` as Persian digits, the rest as it is.
std::string persianDigits(std::string_view text);
// 2.5 as "۲٫۵" (one decimal).
std::string persianDecimal(double value);

// The day and time of `ms` (since 1970) in the server's time zone, in the Persian (solar
// hijri) calendar with Persian digits: "۱۴۰۵/۱۰/۱۵ ۰۴:۴۲".
std::string persianTime(std::int64_t ms);
// The Persian calendar's year, month and day of a Gregorian date.
void persianDate(int year, int month, int day, int& pYear, int& pMonth, int& pDay);

struct PageFrame {
  std::string title;
  std::string teacherName;  // empty: no one is signed in
  std::string csrf;         // for the sign-out form
  bool print = false;       // the print view: no navigation, no forms
};

std::string page(const PageFrame& frame, std::string_view body);

// A form's hidden field with the session's token.
std::string csrfField(std::string_view csrf);

}  // namespace grade6::server
