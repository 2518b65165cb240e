#include "content/lesson_titles.hpp"

#include <algorithm>
#include <iterator>

namespace grade6 {

namespace {

struct TitleRow {
  std::string_view subject;
  int lesson;
  std::string_view title;
};

// The chapters of the grade-6 mathematics book and the lessons of the science book.
constexpr TitleRow kTitles[] = {
    {"Riazi", 1, "عدد و الگوهای عددی"},
    {"Riazi", 2, "کسر"},
    {"Riazi", 3, "عددهای اعشاری"},
    {"Riazi", 4, "تقارن و مختصات"},
    {"Riazi", 5, "اندازه‌گیری"},
    {"Riazi", 6, "نسبت، تناسب و درصد"},
    {"Riazi", 7, "تقریب"},
    {"olum", 1, "زنگ علوم"},
    {"olum", 2, "سرگذشت دفتر من"},
    {"olum", 3, "کارخانهٔ کاغذسازی"},
    {"olum", 4, "سفر به اعماق زمین"},
    {"olum", 5, "زمین پویا"},
    {"olum", 6, "ورزش و نیرو (۱)"},
    {"olum", 7, "ورزش و نیرو (۲)"},
    {"olum", 8, "طراحی کنیم و بسازیم"},
    {"olum", 9, "سفر انرژی"},
    {"olum", 10, "خیلی کوچک، خیلی بزرگ"},
    {"olum", 11, "شگفتی‌های برگ"},
    {"olum", 12, "جنگل برای کیست؟"},
    {"olum", 13, "سالم بمانیم"},
    {"olum", 14, "از گذشته تا آینده"},
};

}  // namespace

std::string_view lessonTitle(std::string_view subjectFolder, int lessonNumber) {
  const auto row = std::find_if(std::begin(kTitles), std::end(kTitles), [&](const TitleRow& r) {
    return r.subject == subjectFolder && r.lesson == lessonNumber;
  });
  return row == std::end(kTitles) ? std::string_view{} : row->title;
}

}  // namespace grade6
