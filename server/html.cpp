/*
 * Builds the pieces of HTML and the text that the pages share. page wraps a finished body in the
 * frame, escaping the title and the teacher's name itself but inserting the body as it stands, so
 * whoever builds the body must escape what goes into it. persianTime splits a time into local date
 * parts, has persianDate convert them and passes the result through persianDigits.
 */
#include "server/html.hpp"

#include <cmath>
#include <ctime>

namespace grade6::server {

// Not to be applied twice to the same text: "&" becomes "&amp;" and a second pass would make it
// "&amp;amp;".
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string persianDigits(std::string_view text) {
  static constexpr const char* kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string out;
  // Works byte by byte on UTF-8: the bytes of a longer character are all above 127, so they never
  // look like an ASCII digit.
  for (char c : text) {
    if (c >= '0' && c <= '9') out += kDigits[c - '0'];
    else out += c;
  }
  return out;
}

std::string persianDecimal(double value) {
  // Rounding to whole tenths first lets the carry reach the integer part: 2.96 gives 30 tenths and
  // so "۳٫۰". The split expects a value of 0 or more.
  const long tenths = std::lround(value * 10);
  return persianDigits(std::to_string(tenths / 10)) + "٫" + persianDigits(std::to_string(tenths % 10));
}

// Turns the date into a day count, then takes off cycles of 33 years (12053 days) and of 4 years
// (1461 days). For 2024-03-20 the count is 1094997: 90 cycles leave 10227 days and year 1375, 7
// blocks of four leave 0 and year 1403, hence 1403/1/1. `gm` must be 1 to 12, as it indexes
// kDaysBefore.
void persianDate(int gy, int gm, int gd, int& jy, int& jm, int& jd) {
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // From March on, the year's own leap day has passed, so the leap days are counted as of the next
  // year.
  const long gy2 = gm > 2 ? gy + 1 : gy;
  long days = 355666 + 365L * gy + (gy2 + 3) / 4 - (gy2 + 99) / 100 + (gy2 + 399) / 400 + gd +
              kDaysBefore[gm - 1];
  long year = -1595 + 33 * (days / 12053);
  days %= 12053;
  year += 4 * (days / 1461);
  days %= 1461;
  // The first year of a block has 366 days, numbered 0 to 365; day 366 is thus day 0 of the second
  // year.
  if (days > 365) {
    year += (days - 1) / 365;
    days = (days - 1) % 365;
  }
  jy = static_cast<int>(year);
  // The first six months have 31 days, 186 in all. Day 45 is the 15th of month 2 and day 200 the
  // 15th of month 7.
  if (days < 186) {
    jm = static_cast<int>(1 + days / 31);
    jd = static_cast<int>(1 + days % 31);
  } else {
    jm = static_cast<int>(7 + (days - 186) / 30);
    jd = static_cast<int>(1 + (days - 186) % 30);
  }
}

std::string persianTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  // localtime_r fills a struct of the caller's own, so threads that format times at once do not
  // share a buffer.
  localtime_r(&seconds, &local);
  int year = 0, month = 0, day = 0;
  persianDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, year, month, day);
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", year, month, day, local.tm_hour,
                local.tm_min);
  return persianDigits(text);
}

std::string csrfField(std::string_view csrf) {
  return "<input type=\"hidden\" name=\"csrf\" value=\"" + escape(csrf) + "\">";
}

std::string page(const PageFrame& frame, std::string_view body) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"fa\" dir=\"rtl\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      escape(frame.title) + "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body" +
      (frame.print ? " class=\"print\"" : "") + ">\n";
  // Without a teacher's name there is no session to sign out of, so the navigation and its form
  // are left out.
  if (!frame.print && !frame.teacherName.empty())
    html += "<header><nav><a href=\"/classes\">کلاس‌ها</a> · <a href=\"/unrostered\">"
            "کارنامه‌های بی‌فهرست</a></nav><form method=\"post\" action=\"/signout\">" +
            csrfField(frame.csrf) + "<span>" + escape(frame.teacherName) +
            "</span> <button>خروج</button></form></header>\n";
  html += "<main>\n<h1>" + escape(frame.title) + "</h1>\n";
  html += body;
  html += "</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace grade6::server
