#include "tools/make-content/question_bank.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "tools/make-content/draw.hpp"
#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

struct Fact {
  std::string_view prompt, right, wrongA, wrongB;
};

struct Row {
  std::string_view key, value;
};

Question choice(std::string prompt, std::string right, std::string wrongA, std::string wrongB,
                std::string_view hint) {
  Question q;
  q.kind = AnswerKind::Choice;
  q.form = "bank";
  q.prompt = std::move(prompt);
  q.hint = std::string(hint);
  q.choices = {std::move(right), std::move(wrongA), std::move(wrongB)};
  return q;
}

void addFacts(std::vector<Question>& bank, std::span<const Fact> facts, std::string_view hint) {
  for (const Fact& f : facts)
    bank.push_back(choice(std::string(f.prompt), std::string(f.right), std::string(f.wrongA),
                          std::string(f.wrongB), hint));
}

// One question per row: its key in `before` and `after`, its value right, and two values of
// other rows, drawn, that differ from it.
void addTable(std::vector<Question>& bank, std::span<const Row> rows, std::string_view before,
              std::string_view after, std::string_view hint, std::uint32_t seed) {
  Draw draw(seed);
  const int n = static_cast<int>(rows.size());
  for (int i = 0; i < n; ++i) {
    std::vector<std::string_view> others;
    while (others.size() < 2) {
      const std::string_view other = rows[draw.below(n)].value;
      if (other != rows[i].value && std::find(others.begin(), others.end(), other) == others.end())
        others.push_back(other);
    }
    bank.push_back(choice(std::string(before) + std::string(rows[i].key) + std::string(after),
                          std::string(rows[i].value), std::string(others[0]),
                          std::string(others[1]), hint));
  }
}

// --- olum ---

constexpr Row kAnimals[] = {
    {"نهنگ", "پستاندار"},        {"خفاش", "پستاندار"},   {"دلفین", "پستاندار"},
    {"خرگوش", "پستاندار"},       {"اسب", "پستاندار"},    {"پنگوئن", "پرنده"},
    {"عقاب", "پرنده"},           {"شترمرغ", "پرنده"},    {"جغد", "پرنده"},
    {"کبوتر", "پرنده"},          {"مار", "خزنده"},       {"لاک‌پشت", "خزنده"},
    {"تمساح", "خزنده"},          {"مارمولک", "خزنده"},   {"قورباغه", "دوزیست"},
    {"سمندر", "دوزیست"},         {"وزغ", "دوزیست"},      {"کوسه", "ماهی"},
    {"قزل‌آلا", "ماهی"}, {"اسب دریایی", "ماهی"}, {"ماهی قرمز", "ماهی"},
};
constexpr Row kStates[] = {
    {"سنگ", "جامد"}, {"نمک", "جامد"},   {"آهن", "جامد"},    {"چوب", "جامد"},
    {"آب", "مایع"},  {"شیر", "مایع"},   {"روغن", "مایع"},   {"جیوه", "مایع"},
    {"هوا", "گاز"},  {"اکسیژن", "گاز"}, {"بخار آب", "گاز"}, {"کربن دی‌اکسید", "گاز"},
};
constexpr Fact kConductors[] = {
    {"کدام یک رسانای خوب برق است؟", "سیم مسی", "خط‌کش پلاستیکی", "مداد چوبی"},
    {"کدام یک برق را از خود عبور نمی‌دهد؟", "دستکش لاستیکی",
     "قاشق فلزی", "میخ آهنی"},
    {"کدام یک رسانای خوب گرما است؟", "قابلمه‌ی آلومینیومی",
     "دستگیره‌ی پارچه‌ای", "لیوان کاغذی"},
};
constexpr Fact kOlumFacts[] = {
    {"نزدیک‌ترین ستاره به زمین کدام است؟", "خورشید", "ماه", "مریخ"},
    {"آب خالص در چند درجه‌ی سانتی‌گراد می‌جوشد؟", "۱۰۰",
     "۱۵۰", "۲۰۰"},
    {"آب خالص در چند درجه‌ی سانتی‌گراد یخ می‌زند؟", "صفر",
     "ده", "صد"},
    {"گیاهان برای ساختن غذا کدام گاز هوا را می‌گیرند؟",
     "کربن دی‌اکسید", "اکسیژن", "نیتروژن"},
    {"کدام عضو خون را در بدن به گردش درمی‌آورد؟", "قلب", "معده",
     "کلیه"},
    {"هوا در کدام عضو بدن با خون تبادل می‌شود؟", "شش‌ها",
     "کلیه‌ها", "معده"},
    {"زمین در چه مدتی یک بار به دور خورشید می‌گردد؟", "یک سال",
     "یک ماه", "یک روز"},
    {"زمین در چه مدتی یک بار به دور خودش می‌چرخد؟",
     "یک شبانه‌روز", "یک هفته", "یک سال"},
    {"کدام یک انرژی تجدیدپذیر است؟", "انرژی باد", "نفت", "زغال‌سنگ"},
    {"آهن‌ربا کدام را به سوی خود می‌کشد؟", "سنجاق آهنی", "مداد چوبی",
     "لیوان شیشه‌ای"},
    {"صدا در کجا نمی‌تواند پیش برود؟", "در خلأ", "در آب", "در هوا"},
    {"بزرگ‌ترین سیاره‌ی منظومه‌ی شمسی کدام است؟", "مشتری",
     "زمین", "مریخ"},
    {"کدام ویتامین با تابش آفتاب در پوست ساخته می‌شود؟",
     "ویتامین د", "ویتامین ث", "ویتامین آ"},
    {"استخوان‌ها برای محکم ماندن به کدام ماده نیاز "
     "دارند؟",
     "کلسیم", "شکر", "چربی"},
    {"رنگ سبز برگ‌ها از چیست؟", "سبزینه", "آب", "خاک"},
    {"دما را با کدام وسیله اندازه می‌گیرند؟", "دماسنج", "ترازو",
     "خط‌کش"},
    {"جرم را با کدام وسیله اندازه می‌گیرند؟", "ترازو", "دماسنج",
     "ساعت"},
    {"یکای اندازه‌گیری نیرو چیست؟", "نیوتون", "متر", "لیتر"},
    {"لایه‌ی سخت و بیرونی زمین چه نام دارد؟", "پوسته", "هسته",
     "گوشته"},
    {"ماه نورش را از کجا می‌گیرد؟", "از خورشید", "از خودش", "از زمین"},
};

// --- ejtemai ---

constexpr Row kProvinces[] = {
    {"آذربایجان شرقی", "تبریز"},
    {"آذربایجان غربی", "ارومیه"},
    {"البرز", "کرج"},
    {"چهارمحال و بختیاری", "شهرکرد"},
    {"خراسان جنوبی", "بیرجند"},
    {"خراسان رضوی", "مشهد"},
    {"خراسان شمالی", "بجنورد"},
    {"خوزستان", "اهواز"},
    {"سیستان و بلوچستان", "زاهدان"},
    {"فارس", "شیراز"},
    {"کردستان", "سنندج"},
    {"کهگیلویه و بویراحمد", "یاسوج"},
    {"گلستان", "گرگان"},
    {"گیلان", "رشت"},
    {"لرستان", "خرم‌آباد"},
    {"مازندران", "ساری"},
    {"مرکزی", "اراک"},
    {"هرمزگان", "بندرعباس"},
};
constexpr Fact kEjtemaiFacts[] = {
    {"پایتخت ایران کدام شهر است؟", "تهران", "شیراز", "تبریز"},
    {"بزرگ‌ترین قاره‌ی جهان کدام است؟", "آسیا", "اروپا", "آفریقا"},
    {"خلیج فارس در کدام سوی ایران است؟", "جنوب", "شمال", "غرب"},
    {"دریای خزر در کدام سوی ایران است؟", "شمال", "جنوب", "شرق"},
    {"بزرگ‌ترین اقیانوس جهان کدام است؟", "اقیانوس آرام",
     "اقیانوس اطلس", "اقیانوس هند"},
    {"تخت جمشید در کدام استان است؟", "فارس", "گیلان", "کرمان"},
    {"بلندترین کوه ایران کدام است؟", "دماوند", "سبلان", "الوند"},
    {"پرآب‌ترین رود ایران کدام است؟", "کارون", "زاینده‌رود",
     "سفیدرود"},
    {"با کدام وسیله جهت‌ها را پیدا می‌کنیم؟", "قطب‌نما",
     "ترازو", "دماسنج"},
    {"کدام کشور همسایه‌ی ایران است؟", "ترکیه", "مصر", "هند"},
    {"خورشید از کدام سو طلوع می‌کند؟", "شرق", "غرب", "شمال"},
    {"شمردن جمعیت یک کشور چه نام دارد؟", "سرشماری", "رأی‌گیری", "نقشه‌کشی"},
    {"آرامگاه حافظ در کدام شهر است؟", "شیراز", "تبریز", "مشهد"},
    {"واحد پول ایران چیست؟", "ریال", "دلار", "دینار"},
    {"بزرگ‌ترین دریاچه‌ی جهان کدام است؟", "دریای خزر",
     "دریاچه‌ی ارومیه", "خلیج فارس"},
};

// --- farsi, sher, talebox ---

constexpr Row kOpposites[] = {
    {"بزرگ", "کوچک"},  {"روز", "شب"},     {"شاد", "غمگین"}, {"زشت", "زیبا"},
    {"سرد", "گرم"},    {"بالا", "پایین"}, {"دور", "نزدیک"}, {"پیر", "جوان"},
    {"آسان", "دشوار"}, {"تاریک", "روشن"}, {"پر", "خالی"},   {"زود", "دیر"},
    {"دانا", "نادان"}, {"ارزان", "گران"}, {"قوی", "ضعیف"},  {"خرید", "فروش"},
};
constexpr Row kSynonyms[] = {
    {"شاد", "خوشحال"}, {"دانا", "آگاه"}, {"کوشا", "پرتلاش"}, {"زیبا", "قشنگ"},
    {"راه", "جاده"},   {"خانه", "منزل"}, {"ترس", "هراس"},    {"شجاع", "دلیر"},
    {"دوست", "یار"},   {"آغاز", "شروع"}, {"پایان", "انتها"}, {"سخن", "گفتار"},
};
constexpr Row kPlurals[] = {
    {"علم", "علوم"},    {"کتاب", "کتب"},   {"شاعر", "شاعران"}, {"عالم", "علما"},
    {"درس", "دروس"},    {"خبر", "اخبار"},  {"فکر", "افکار"},   {"شخص", "اشخاص"},
    {"حادثه", "حوادث"}, {"مسجد", "مساجد"}, {"اثر", "آثار"},
};
constexpr Fact kFarsiFacts[] = {
    {"کدام واژه با «ماه» هم‌قافیه است؟", "راه", "ابر", "باران"},
    {"کدام یک فعل است؟", "رفتم", "خانه", "زیبا"},
    {"شاهنامه را چه کسی سروده است؟", "فردوسی", "سعدی", "حافظ"},
    {"گلستان و بوستان از کیست؟", "سعدی", "فردوسی", "مولوی"},
    {"الفبای فارسی چند حرف دارد؟", "۳۲", "۲۴", "۲۸"},
};

// --- dikte: a clue and the word it asks for ---

constexpr Row kSpellings[] = {
    {"جایی که در آن درس می‌خوانیم", "مدرسه"},
    {"غذای اول روز", "صبحانه"},
    {"دارایی و مال فراوان", "ثروت"},
    {"میانه‌ی روز", "ظهر"},
    {"پرنده‌ای که حرف زدن را تقلید می‌کند", "طوطی"},
    {"فضای باز جلوی خانه", "حیاط"},
    {"آنچه می‌خوریم", "غذا"},
    {"با آن سوپ می‌خوریم", "قاشق"},
    {"بخشی از خانه که در آن می‌خوابیم", "اتاق"},
    {"روی آن می‌نشینیم", "صندلی"},
    {"مخالف قوی", "ضعیف"},
    {"جای آب در میان حیاط", "حوض"},
    {"پس از ظهر و پیش از غروب", "عصر"},
    {"عکس یا نقاشی", "تصویر"},
    {"مرتب بودن کارها", "نظم"},
    {"جای فکر کردن", "ذهن"},
    {"جانوری که خانه‌اش را بر پشت دارد", "حلزون"},
    {"نخستین واژه‌ی هر دیدار", "سلام"},
    {"چند کوچه و خیابان نزدیک هم", "محله"},
    {"نور ماه در شب", "مهتاب"},
    {"کوه و جنگل و دریا", "طبیعت"},
    {"ذره‌ای کوچک از آب", "قطره"},
    {"داستانی که مادربزرگ می‌گوید", "قصه"},
    {"آنچه با گوش می‌شنویم", "صدا"},
    {"یکی از چهار عمل اصلی حساب", "ضرب"},
    {"بشقاب یا کاسه", "ظرف"},
    {"آزمون پایان سال", "امتحان"},
    {"شهری با میدان نقش جهان", "اصفهان"},
    {"دختری از پدر و مادر ما", "خواهر"},
    {"بخش سخت درون بدن", "استخوان"},
    {"چیزی را آرزو کردن", "خواستن"},
    {"دانه‌ای زرد که از آن پفک می‌سازند", "ذرت"},
    {"گرم‌ترین فصل سال", "تابستان"},
    {"با آن دست‌ها را می‌شوییم", "صابون"},
    {"یک شصتم دقیقه", "ثانیه"},
    {"جای نماز خواندن مسلمانان", "مسجد"},
    {"شهری بزرگ در شمال ایران", "تبریز"},
    {"سردترین فصل سال", "زمستان"},
    {"شاعر بزرگ شیرازی", "حافظ"},
};

// --- qoran ---

constexpr Row kQuranWords[] = {
    {"رب", "پروردگار"}, {"علم", "دانش"},    {"نور", "روشنایی"}, {"سماء", "آسمان"},
    {"أرض", "زمین"},    {"ماء", "آب"},      {"شمس", "خورشید"},  {"قمر", "ماه"},
    {"یوم", "روز"},     {"لیل", "شب"},      {"ناس", "مردم"},    {"قلب", "دل"},
    {"خیر", "نیکی"},    {"صبر", "شکیبایی"}, {"جنة", "بهشت"},    {"رحمة", "مهربانی"},
    {"صلاة", "نماز"},   {"أب", "پدر"},      {"أم", "مادر"},     {"بیت", "خانه"},
    {"شجر", "درخت"},    {"عین", "چشم"},     {"ید", "دست"},      {"رسول", "فرستاده"},
    {"کبیر", "بزرگ"},   {"صغیر", "کوچک"},
};
struct Surah {
  std::string_view name;
  int number;
};
constexpr Surah kSurahs[] = {
    {"حمد", 1},    {"بقره", 2},  {"آل عمران", 3}, {"نساء", 4},  {"مائده", 5},
    {"انعام", 6},  {"یس", 36},   {"قدر", 97},     {"عصر", 103}, {"فیل", 105},
    {"کوثر", 108}, {"نصر", 110}, {"توحید", 112},  {"فلق", 113}, {"ناس", 114},
};
constexpr Fact kQoranFacts[] = {
    {"قرآن چند سوره دارد؟", "۱۱۴", "۹۰", "۱۰۰"},
    {"قرآن چند جزء دارد؟", "۳۰", "۴۰", "۵۰"},
    {"قرآن به چه زبانی نازل شده است؟", "عربی", "فارسی", "عبری"},
    {"قرآن بر کدام پیامبر نازل شد؟", "حضرت محمد (ص)", "حضرت موسی (ع)", "حضرت عیسی (ع)"},
    {"بلندترین سوره‌ی قرآن کدام است؟", "بقره", "کوثر", "توحید"},
    {"کوتاه‌ترین سوره‌ی قرآن کدام است؟", "کوثر", "بقره", "یس"},
};

// --- Asemani ---

constexpr std::string_view kImams[] = {
    "امام علی (ع)",       "امام حسن (ع)",       "امام حسین (ع)",      "امام سجاد (ع)",
    "امام محمد باقر (ع)", "امام جعفر صادق (ع)", "امام موسی کاظم (ع)", "امام رضا (ع)",
    "امام محمد تقی (ع)",  "امام علی نقی (ع)",   "امام حسن عسکری (ع)", "امام مهدی (عج)",
};
constexpr std::string_view kOrdinals[] = {"اول",  "دوم",  "سوم", "چهارم", "پنجم",   "ششم",
                                          "هفتم", "هشتم", "نهم", "دهم",   "یازدهم", "دوازدهم"};
struct Prayer {
  std::string_view name;
  int rakats;
};
constexpr Prayer kPrayers[] = {{"صبح", 2}, {"ظهر", 4}, {"عصر", 4}, {"مغرب", 3}, {"عشا", 4}};
constexpr Fact kAsemaniFacts[] = {
    {"ماه روزه‌داری کدام است؟", "رمضان", "محرم", "شعبان"},
    {"پیامبر اسلام در کدام شهر به دنیا آمد؟", "مکه", "مدینه", "کوفه"},
    {"قبله‌ی مسلمانان کجاست؟", "کعبه", "مسجدالاقصی", "مسجدالنبی"},
    {"در هر شبانه‌روز چند نماز واجب می‌خوانیم؟", "۵", "۶", "۷"},
    {"حرم امام رضا (ع) در کدام شهر است؟", "مشهد", "قم", "شیراز"},
    {"حرم امام حسین (ع) در کدام شهر است؟", "کربلا", "نجف", "مشهد"},
    {"حرم امام علی (ع) در کدام شهر است؟", "نجف", "کربلا", "سامرا"},
    {"حرم حضرت معصومه (س) در کدام شهر است؟", "قم", "مشهد", "ری"},
    {"کدام پیامبر کشتی بزرگی ساخت؟", "حضرت نوح (ع)", "حضرت ابراهیم (ع)", "حضرت موسی (ع)"},
    {"آتش بر کدام پیامبر گلستان شد؟", "حضرت ابراهیم (ع)", "حضرت نوح (ع)", "حضرت یونس (ع)"},
    {"کدام پیامبر در شکم ماهی ماند؟", "حضرت یونس (ع)", "حضرت یوسف (ع)", "حضرت موسی (ع)"},
    {"عید پایان ماه رمضان چه نام دارد؟", "عید فطر", "عید قربان", "عید غدیر"},
    {"پیش از نماز با آب چه کاری می‌کنیم؟", "وضو می‌گیریم",
     "روزه می‌گیریم", "زکات می‌دهیم"},
};

// --- the spelling mistakes a pupil makes ---

std::vector<std::string> lettersOf(std::string_view word) {
  std::vector<std::string> letters;
  for (std::size_t i = 0; i < word.size();) {
    const auto lead = static_cast<unsigned char>(word[i]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    letters.emplace_back(word.substr(i, size));
    i += size;
  }
  return letters;
}

// Every misspelling of one sound-alike letter, and "خوا" written as it sounds.
std::vector<std::string> misspellings(std::string_view word) {
  const auto letters = lettersOf(word);
  std::vector<std::string> wrong;
  for (std::size_t i = 0; i < letters.size(); ++i)
    for (const auto& group : confusableLetters()) {
      if (std::find(group.begin(), group.end(), letters[i]) == group.end()) continue;
      for (std::string_view other : group) {
        if (other == letters[i]) continue;
        std::string text;
        for (std::size_t j = 0; j < letters.size(); ++j)
          text += j == i ? std::string(other) : letters[j];
        wrong.push_back(text);
      }
    }
  if (const auto at = word.find("خوا"); at != std::string_view::npos)
    wrong.push_back(std::string(word.substr(0, at)) + "خا" +
                    std::string(word.substr(at + std::string_view("خوا").size())));
  return wrong;
}

void addSpellings(std::vector<Question>& bank, std::uint32_t seed) {
  Draw draw(seed);
  for (const Row& row : kSpellings) {
    auto wrong = misspellings(row.value);
    std::string first, second;
    if (std::string_view(row.value).find("خوا") != std::string_view::npos) {
      // Written as it sounds, the likeliest mistake: always offered.
      first = wrong.back();
      wrong.pop_back();
      second = wrong[draw.below(int(wrong.size()))];
    } else {
      const int a = draw.below(int(wrong.size()));
      int b = draw.below(int(wrong.size()) - 1);
      if (b >= a) ++b;
      first = wrong[a], second = wrong[b];
    }
    bank.push_back(choice(
        std::string(row.key) + "؛ کدام درست نوشته شده است؟", std::string(row.value), first, second,
        "حرف‌هایی که یک صدا دارند را با دقت نگاه کن."));
  }
}

std::vector<Question> makeBank(std::string_view subject) {
  std::vector<Question> bank;
  if (subject == "ejtemai") {
    addTable(bank, kProvinces, "مرکز استان ", " کدام شهر است؟",
             "به نقشه‌ی استان‌های ایران فکر کن.", 11);
    addFacts(bank, kEjtemaiFacts, "به درس‌های جغرافی و تاریخ فکر کن.");
  } else if (subject == "farsi" || subject == "sher" || subject == "talebox") {
    addTable(bank, kOpposites, "مخالف «", "» کدام است؟",
             "مخالف یعنی واژه‌ای با معنی وارونه.", 21);
    addTable(bank, kSynonyms, "هم‌معنی «", "» کدام است؟",
             "هم‌معنی یعنی واژه‌ای که همان معنی را دارد.", 22);
    addTable(
        bank, kPlurals, "جمع «", "» کدام است؟",
        "جمع یعنی بیش از یکی؛ بعضی واژه‌ها جمع عربی دارند.",
        23);
    addFacts(bank, kFarsiFacts, "یک بار دیگر پرسش را با دقت بخوان.");
  } else if (subject == "dikte") {
    addSpellings(bank, 31);
  } else if (subject == "qoran") {
    addTable(
        bank, kQuranWords, "معنی «", "» چیست؟",
        "به آیه‌هایی فکر کن که این واژه در آن‌ها آمده است.",
        41);
    Draw draw(42);
    for (const Surah& s : kSurahs) {
      // Two numbers near the right one, below it, around it or above it as drawn, so that
      // neither the middle nor the smallest predicts it; never below 1 nor above 114.
      static constexpr int kAround[3][2] = {{-2, -1}, {-1, 1}, {1, 2}};
      int pattern = draw.below(3);
      while (s.number + kAround[pattern][0] < 1 || s.number + kAround[pattern][1] > 114)
        pattern = draw.below(3);
      bank.push_back(
          choice("سوره‌ی «" + std::string(s.name) +
                     "» چندمین سوره‌ی قرآن است؟",
                 persianNumber(s.number), persianNumber(s.number + kAround[pattern][0]),
                 persianNumber(s.number + kAround[pattern][1]),
                 "ترتیب سوره‌ها را در فهرست قرآن نگاه کن."));
    }
    addFacts(bank, kQoranFacts,
             "به آنچه درباره‌ی قرآن خواندی فکر کن.");
  } else if (subject == "Asemani") {
    for (int i = 0; i < 12; ++i)
      bank.push_back(choice("امام " + std::string(kOrdinals[i]) + " شیعیان کیست؟",
                            std::string(kImams[i]), std::string(kImams[(i + 1) % 12]),
                            std::string(kImams[(i + 11) % 12]),
                            "نام امامان را به ترتیب از امام علی (ع) بشمار."));
    for (const Prayer& p : kPrayers)
      bank.push_back(
          choice("نماز " + std::string(p.name) + " چند رکعت است؟", persianNumber(p.rakats),
                 persianNumber(p.rakats == 2 ? 3 : 2), persianNumber(p.rakats == 4 ? 3 : 4),
                 "نماز صبح کوتاه‌ترین نماز است و نماز مغرب سه "
                 "رکعت "
                 "دارد."));
    addFacts(bank, kAsemaniFacts, "به داستان پیامبران و امامان فکر کن.");
  } else {
    addTable(
        bank, kAnimals, "«", "» جزو کدام گروه از جانوران است؟",
        "به پوشش بدن و شیوه‌ی به دنیا آمدن بچه‌هایش فکر "
        "کن.",
        51);
    addTable(
        bank, kStates, "«", "» در دمای اتاق در چه حالتی است؟",
        "جامد شکل دارد، مایع جاری می‌شود و گاز همه جا پخش "
        "می‌شود.",
        52);
    addFacts(bank, kConductors, "فلزها رسانا هستند.");
    addFacts(bank, kOlumFacts, "به آزمایش‌های کلاس علوم فکر کن.");
  }
  return bank;
}

}  // namespace

const std::vector<std::vector<std::string_view>>& confusableLetters() {
  static const std::vector<std::vector<std::string_view>> kGroups = {
      {"س", "ص", "ث"}, {"ز", "ذ", "ض", "ظ"}, {"ت", "ط"}, {"ه", "ح"}, {"ق", "غ"}};
  return kGroups;
}

const std::vector<Question>& bankQuestions(std::string_view subject) {
  // Items are written on several threads; a bank, once made, stays where it is.
  static std::mutex making;
  static std::map<std::string, std::vector<Question>, std::less<>> banks;
  const std::lock_guard lock(making);
  auto found = banks.find(subject);
  if (found == banks.end()) found = banks.emplace(std::string(subject), makeBank(subject)).first;
  return found->second;
}

}  // namespace grade6::tools
