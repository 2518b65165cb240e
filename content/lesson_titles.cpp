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

// The chapters and lessons of the grade-6 books, where a subject's lessons follow its book, in
// the book's words (shortened to two lines of a tile where they run longer); where a lesson
// follows no book lesson, a few words of what it holds.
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

    // Social studies: the book's twenty-four lessons; the last, whose title is not settled
    // here, by its chapter's.
    {"ejtemai", 1, "تعاون (۱)"},
    {"ejtemai", 2, "تعاون (۲)"},
    {"ejtemai", 3, "تشکیلات دولت"},
    {"ejtemai", 4, "وظایف دولت"},
    {"ejtemai", 5, "نوجوانان و قانون"},
    {"ejtemai", 6, "قوهٔ قضائیه"},
    {"ejtemai", 7, "ارتباط و رسانه"},
    {"ejtemai", 8, "رسانه در زندگی ما"},
    {"ejtemai", 9, "ظهور اسلام"},
    {"ejtemai", 10, "از رحلت پیامبر تا کربلا"},
    {"ejtemai", 11, "ورود اسلام به ایران"},
    {"ejtemai", 12, "عصر طلایی فرهنگ"},
    {"ejtemai", 13, "از غزنویان تا خوارزمشاهیان"},
    {"ejtemai", 14, "میراث عصر سلجوقی"},
    {"ejtemai", 15, "چنگیز و تیمور"},
    {"ejtemai", 16, "فرهنگ بر شمشیر"},
    {"ejtemai", 17, "ویژگی‌های طبیعی آسیا"},
    {"ejtemai", 18, "انسان و اقتصاد در آسیا"},
    {"ejtemai", 19, "جنوب غربی آسیا"},
    {"ejtemai", 20, "ایران و جنوب غربی آسیا"},
    {"ejtemai", 21, "طبیعت اروپا و آفریقا"},
    {"ejtemai", 22, "مردم و اقتصاد اروپا و آفریقا"},
    {"ejtemai", 23, "قارهٔ آمریکا"},
    {"ejtemai", 24, "برّ جدید"},

    // Persian: the reading book's lessons (7 and 13 are not in the catalogue); 2, 6 and 10
    // ask new words, their synonyms and opposites.
    {"farsi", 1, "معرفت آفریدگار"},
    {"farsi", 2, "واژه‌های تازه"},
    {"farsi", 3, "هوشیاری"},
    {"farsi", 4, "داستان من و شما"},
    {"farsi", 5, "هفت‌خان رستم"},
    {"farsi", 6, "واژه‌های تازه"},
    {"farsi", 8, "دریاقلی"},
    {"farsi", 9, "رنج‌هایی کشیده‌ام"},
    {"farsi", 10, "واژه‌های تازه"},
    {"farsi", 11, "شهدا خورشیدند"},
    {"farsi", 12, "دوستی و مشاوره"},
    {"farsi", 14, "راز زندگی"},
    {"farsi", 15, "میوهٔ هنر"},
    {"farsi", 16, "آداب مطالعه"},
    {"farsi", 17, "ستارهٔ روشن"},

    // Dictation: every lesson asks which spelling of a word is right.
    {"dikte", 1, "درست‌نویسی واژه‌ها"},
    {"dikte", 2, "درست‌نویسی واژه‌ها"},
    {"dikte", 3, "درست‌نویسی واژه‌ها"},
    {"dikte", 4, "درست‌نویسی واژه‌ها"},
    {"dikte", 5, "درست‌نویسی واژه‌ها"},
    {"dikte", 6, "درست‌نویسی واژه‌ها"},
    {"dikte", 8, "درست‌نویسی واژه‌ها"},
    {"dikte", 9, "درست‌نویسی واژه‌ها"},
    {"dikte", 10, "درست‌نویسی واژه‌ها"},
    {"dikte", 11, "درست‌نویسی واژه‌ها"},
    {"dikte", 12, "درست‌نویسی واژه‌ها"},
    {"dikte", 14, "درست‌نویسی واژه‌ها"},
    {"dikte", 15, "درست‌نویسی واژه‌ها"},
    {"dikte", 16, "درست‌نویسی واژه‌ها"},
    {"dikte", 17, "درست‌نویسی واژه‌ها"},

    // The Quran: lesson 1 teaches the prayers step by step; lesson 2 is the book's; the others
    // read verses together.
    {"qoran", 1, "نماز گام به گام"},
    {"qoran", 2, "سورهٔ فتح"},
    {"qoran", 3, "خواندن آیه‌ها"},
    {"qoran", 4, "خواندن آیه‌ها"},
    {"qoran", 5, "خواندن آیه‌ها"},
    {"qoran", 6, "خواندن آیه‌ها"},
    {"qoran", 7, "خواندن آیه‌ها"},
    {"qoran", 8, "خواندن آیه‌ها"},
    {"qoran", 9, "خواندن آیه‌ها"},
    {"qoran", 10, "خواندن آیه‌ها"},
    {"qoran", 11, "خواندن آیه‌ها"},
    {"qoran", 12, "خواندن آیه‌ها"},
    {"qoran", 13, "خواندن آیه‌ها"},
    {"qoran", 14, "خواندن آیه‌ها"},

    // Poems: every lesson reads a poem and listens to the music of its words.
    {"sher", 1, "شعر و آهنگ واژه‌ها"},
    {"sher", 2, "شعر و آهنگ واژه‌ها"},
    {"sher", 3, "شعر و آهنگ واژه‌ها"},
    {"sher", 4, "شعر و آهنگ واژه‌ها"},
    {"sher", 5, "شعر و آهنگ واژه‌ها"},
    {"sher", 6, "شعر و آهنگ واژه‌ها"},
    {"sher", 7, "شعر و آهنگ واژه‌ها"},
    {"sher", 8, "شعر و آهنگ واژه‌ها"},
    {"sher", 9, "شعر و آهنگ واژه‌ها"},
    {"sher", 10, "شعر و آهنگ واژه‌ها"},
    {"sher", 11, "شعر و آهنگ واژه‌ها"},
    {"sher", 12, "شعر و آهنگ واژه‌ها"},
    {"sher", 13, "شعر و آهنگ واژه‌ها"},
    {"sher", 14, "شعر و آهنگ واژه‌ها"},

    // Stories: each lesson tells its own.
    {"talebox", 1, "باغچهٔ تشنه"},
    {"talebox", 2, "کیف پول گم‌شده"},
    {"talebox", 3, "جغد و ستاره‌ها"},
    {"talebox", 4, "کمک به دوست"},
    {"talebox", 5, "کشاورز صبور"},
    {"talebox", 6, "رضا و دوچرخه"},
    {"talebox", 7, "گربه‌ای در باران"},
    {"talebox", 8, "لاک‌پشت و خرگوش"},
    {"talebox", 9, "قصه‌های نرگس"},
    {"talebox", 10, "کلاغ تشنه"},

    // Gifts of heaven: the book's lessons; lesson 6 asks of the imams and the prayers.
    {"Asemani", 1, "یکتا"},
    {"Asemani", 2, "بهترین راهنمایان"},
    {"Asemani", 3, "سرور آزادگان"},
    {"Asemani", 4, "باغ سرّی"},
    {"Asemani", 5, "شتربان با ایمان"},
    {"Asemani", 6, "امامان و نماز"},
    {"Asemani", 7, "سیمای خوبان"},
    {"Asemani", 8, "دست در دست دوست"},
    {"Asemani", 9, "دوران غیبت"},
    {"Asemani", 10, "جهان دیگر"},
    {"Asemani", 11, "آداب زندگی"},
    {"Asemani", 12, "دانش‌آموز نمونه"},
    {"Asemani", 13, "سفرهای با برکت"},
    {"Asemani", 14, "عید مسلمانان"},
    {"Asemani", 15, "راز موفقیت"},
    {"Asemani", 16, "حماسه‌آفرینان جاودان"},
    {"Asemani", 17, "زیارت"},
};

}  // namespace

std::string_view lessonTitle(std::string_view subjectFolder, int lessonNumber) {
  const auto row = std::find_if(std::begin(kTitles), std::end(kTitles), [&](const TitleRow& r) {
    return r.subject == subjectFolder && r.lesson == lessonNumber;
  });
  return row == std::end(kTitles) ? std::string_view{} : row->title;
}

}  // namespace grade6
