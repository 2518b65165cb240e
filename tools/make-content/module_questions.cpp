#include "tools/make-content/module_questions.hpp"

#include <algorithm>
#include <span>

#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

// A small generator of its own, so that the questions do not hang on a library's choices.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  // 0 to n - 1.
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t state_;
};

struct Pick {
  std::string_view prompt;
  std::string_view right;
  std::string_view wrong[2];
};

constexpr std::string_view kSpelling = "کدام واژه درست نوشته شده است؟";

// Eight picks per subject, so that a quiz's five differ.
constexpr Pick kOlum[] = {
    {"کدام یک سیاره است؟", "مریخ", {"ماه", "خورشید"}},
    {"آب در چند درجه یخ می‌زند؟", "صفر", {"ده", "صد"}},
    {"گیاه برای ساختن غذا به چه نیاز دارد؟", "نور خورشید", {"صدا", "تاریکی"}},
    {"کدام یک پستاندار است؟", "نهنگ", {"کوسه", "مار"}},
    {"کدام عضو خون را به همه‌ی بدن می‌فرستد؟",
     "قلب",
     {"معده", "ریه"}},
    {"آهن‌ربا کدام را جذب می‌کند؟",
     "میخ آهنی",
     {"مداد چوبی", "لیوان شیشه‌ای"}},
    {"یخ در کدام حالت است؟", "جامد", {"مایع", "گاز"}},
    {"زمین به دور چه می‌چرخد؟", "خورشید", {"ماه", "مریخ"}},
};
constexpr Pick kEjtemai[] = {
    {"پایتخت ایران کدام شهر است؟", "تهران", {"شیراز", "تبریز"}},
    {"بزرگ‌ترین قاره‌ی جهان کدام است؟", "آسیا", {"اروپا", "آفریقا"}},
    {"خلیج فارس در کدام سوی ایران است؟", "جنوب", {"شمال", "غرب"}},
    {"دریای خزر در کدام سوی ایران است؟", "شمال", {"جنوب", "شرق"}},
    {"کدام یک اقیانوس است؟", "اقیانوس آرام", {"دریای خزر", "خلیج فارس"}},
    {"تخت جمشید در کدام استان است؟", "فارس", {"گیلان", "کرمان"}},
    {"سال چند ماه دارد؟", "۱۲", {"۱۰", "۱۴"}},
    {"خورشید از کدام سو طلوع می‌کند؟", "شرق", {"غرب", "شمال"}},
};
constexpr Pick kFarsi[] = {
    {"هم‌معنی «شاد» کدام است؟", "خوشحال", {"غمگین", "خسته"}},
    {"مخالف «بزرگ» کدام است؟", "کوچک", {"بلند", "پهن"}},
    {"جمع «کتاب» کدام است؟", "کتاب‌ها", {"کتابی", "کتابچه"}},
    {"کدام یک فعل است؟", "رفتم", {"خانه", "زیبا"}},
    {"مخالف «روز» کدام است؟", "شب", {"صبح", "ظهر"}},
    {"هم‌معنی «دانا» کدام است؟", "آگاه", {"نادان", "تنبل"}},
    {"کدام واژه با «ماه» هم‌قافیه است؟", "راه", {"ابر", "باران"}},
    {"الفبای فارسی چند حرف دارد؟", "۳۲", {"۲۸", "۳۶"}},
};
constexpr Pick kDikte[] = {
    {kSpelling, "مدرسه", {"مدرصه", "مدرثه"}},
    {kSpelling, "صبحانه", {"سبحانه", "ثبحانه"}},
    {kSpelling, "خواهر", {"خاهر", "خوهر"}},
    {kSpelling, "ظهر", {"ضهر", "ذهر"}},
    {kSpelling, "طوطی", {"توتی", "طوتی"}},
    {kSpelling, "خورشید", {"خرشید", "خورشیت"}},
    {kSpelling, "غذا", {"قذا", "غضا"}},
    {kSpelling, "دانش‌آموز", {"دانشاموز", "دانش‌اموز"}},
};
constexpr Pick kQoran[] = {
    {"قرآن چند سوره دارد؟", "۱۱۴", {"۱۰۰", "۱۲۰"}},
    {"نخستین سوره‌ی قرآن کدام است؟", "حمد", {"ناس", "کوثر"}},
    {"آخرین سوره‌ی قرآن کدام است؟", "ناس", {"حمد", "بقره"}},
    {"بلندترین سوره‌ی قرآن کدام است؟", "بقره", {"کوثر", "اخلاص"}},
    {"کوتاه‌ترین سوره‌ی قرآن کدام است؟", "کوثر", {"بقره", "یس"}},
    {"قرآن به چه زبانی است؟", "عربی", {"فارسی", "ترکی"}},
    {"نماز صبح چند رکعت است؟", "۲", {"۳", "۴"}},
    {"قرآن چند جزء دارد؟", "۳۰", {"۲۰", "۴۰"}},
};
constexpr Pick kAsemani[] = {
    {"نماز صبح چند رکعت است؟", "۲", {"۳", "۴"}},
    {"نماز مغرب چند رکعت است؟", "۳", {"۲", "۴"}},
    {"ماه روزه‌داری کدام است؟", "رمضان", {"محرم", "شعبان"}},
    {"پیامبر اسلام در کدام شهر به دنیا آمد؟", "مکه", {"مدینه", "کوفه"}},
    {"قبله‌ی مسلمانان کجاست؟", "کعبه", {"مدینه", "کربلا"}},
    {"امام اول شیعیان کیست؟", "امام علی", {"امام حسن", "امام رضا"}},
    {"هر روز چند نماز واجب می‌خوانیم؟", "۵", {"۳", "۷"}},
    {"حرم امام رضا (ع) در کدام شهر است؟", "مشهد", {"قم", "شیراز"}},
};

std::span<const Pick> picksOf(std::string_view subject) {
  if (subject == "ejtemai") return kEjtemai;
  if (subject == "farsi" || subject == "sher" || subject == "talebox") return kFarsi;
  if (subject == "dikte") return kDikte;
  if (subject == "qoran") return kQoran;
  if (subject == "Asemani") return kAsemani;
  return kOlum;
}

// The right answer in a place of its own, the wrong ones in the other two.
Question placed(std::string prompt, std::string right, std::string wrongA, std::string wrongB,
                Draw& draw) {
  Question q;
  q.prompt = std::move(prompt);
  q.right = draw.below(kChoices);
  const bool swap = draw.below(2) == 1;
  int wrong = 0;
  for (int place = 0; place < kChoices; ++place) {
    if (place == q.right)
      q.choices[place] = right;
    else
      q.choices[place] = (wrong++ == 0) != swap ? wrongA : wrongB;
  }
  return q;
}

// A sum, a difference or a product of small numbers; the wrong answers lie close by and above 0.
Question arithmetic(Draw& draw) {
  int a = 0, b = 0, answer = 0;
  std::string sign;
  switch (draw.below(3)) {
    case 0:
      a = 2 + draw.below(18), b = 2 + draw.below(18), answer = a + b, sign = " + ";
      break;
    case 1:
      b = 2 + draw.below(12), answer = 1 + draw.below(15), a = answer + b, sign = " - ";
      break;
    default:
      a = 2 + draw.below(8), b = 2 + draw.below(8), answer = a * b, sign = " × ";
      break;
  }
  const int less = answer - 1 - draw.below(2);
  const int wrongA = less >= 1 ? less : answer + 3;
  const int wrongB = answer + 1 + draw.below(2);
  return placed(persianNumber(a) + sign + persianNumber(b) + " = ?", persianNumber(answer),
                persianNumber(wrongA), persianNumber(wrongB), draw);
}

}  // namespace

std::uint32_t nameHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

std::vector<Question> moduleQuestions(const LessonModule& module) {
  const int count = module.kind == ModuleKind::Exercise ? kExerciseQuestions
                    : module.kind == ModuleKind::Quiz   ? kQuizQuestions
                                                        : 0;
  Draw draw(nameHash(module.name));
  std::vector<Question> questions;
  if (module.subject == "Riazi") {
    // Drawn again when a sum comes up twice.
    while (static_cast<int>(questions.size()) < count) {
      Question q = arithmetic(draw);
      if (std::none_of(questions.begin(), questions.end(),
                       [&](const Question& asked) { return asked.prompt == q.prompt; }))
        questions.push_back(std::move(q));
    }
    return questions;
  }
  // Distinct picks: a start and a step through the bank that is prime to its size.
  const auto picks = picksOf(module.subject);
  const int size = static_cast<int>(picks.size());
  const int start = draw.below(size);
  const int step = 1 + 2 * draw.below(size / 2);
  for (int k = 0; k < count; ++k) {
    const Pick& pick = picks[(start + k * step) % size];
    questions.push_back(placed(std::string(pick.prompt), std::string(pick.right),
                               std::string(pick.wrong[0]), std::string(pick.wrong[1]), draw));
  }
  return questions;
}

std::string rightChoiceButton(int question) {
  return "ok_" + std::to_string(question);
}

std::string wrongChoiceButton(int question, int place) {
  return "no_" + std::to_string(question) + "_" + std::to_string(place);
}

}  // namespace grade6::tools
