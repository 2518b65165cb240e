#pragma once
// The names the subjects go by in Persian, and whole numbers in Persian digits: what the app's
// screens show and what the report server labels the lesson values with.

#include <string>
#include <string_view>

namespace grade6 {

inline std::string subjectTitle(std::string_view folder) {
  if (folder == "olum") return "علوم";
  if (folder == "ejtemai") return "مطالعات اجتماعی";
  if (folder == "farsi") return "فارسی";
  if (folder == "Riazi") return "ریاضی";
  if (folder == "dikte") return "املا";
  if (folder == "qoran") return "قرآن";
  if (folder == "sher") return "شعر";
  if (folder == "talebox") return "قصه‌گو";
  if (folder == "Asemani") return "هدیه‌های آسمان";
  return std::string(folder);
}

// A whole number in Persian digits.
inline std::string persianNumber(long long number) {
  static constexpr const char* kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string digits = std::to_string(number), text;
  for (char d : digits) text += d >= '0' && d <= '9' ? kDigits[d - '0'] : std::string(1, d);
  return text;
}

}  // namespace grade6
