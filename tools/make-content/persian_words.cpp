#include "tools/make-content/persian_words.hpp"

#include <algorithm>
#include <iterator>

namespace grade6::tools {

namespace {

struct SubjectWords {
  std::string_view folder;
  std::string_view caption;
};

constexpr SubjectWords kSubjects[] = {
    {"olum",
     "در این درس می‌بینیم که طبیعت چگونه کار می‌کند."},
    {"ejtemai", "در این درس با سرزمین و مردم آن آشنا می‌شویم."},
    {"farsi",
     "در این درس با هم می‌خوانیم و واژه‌های تازه یاد "
     "می‌گیریم."},
    {"Riazi", "در این درس با عددها و شکل‌ها کار می‌کنیم."},
    {"dikte", "در این درس واژه‌ها را با دقت می‌نویسیم."},
    {"qoran", "در این درس آیه‌های قرآن را با هم می‌خوانیم."},
    {"sher",
     "با هم شعر می‌خوانیم و به آهنگ واژه‌ها گوش "
     "می‌دهیم."},
    {"talebox", "با هم یک داستان شیرین می‌شنویم."},
    {"Asemani", "در این درس با هدیه‌های آسمانی آشنا می‌شویم."},
};

const SubjectWords* wordsOf(std::string_view folder) {
  for (const auto& subject : kSubjects)
    if (subject.folder == folder) return &subject;
  return nullptr;
}

}  // namespace

std::string moduleTitle(const LessonModule& module) {
  const std::string part = module.place == LessonPlace::ExtraModule ? " — شعر " : " — درس ";
  return art::subjectTitle(module.subject) + part + persianNumber(module.lesson);
}

std::string moduleCaption(const LessonModule& module) {
  // The prayer lessons of qoran explain the prayers, whatever their subject says.
  if (module.name.starts_with("namaz_"))
    return "نماز خواندن را گام به گام یاد می‌گیریم.";
  if (module.place == LessonPlace::ExtraModule)
    return "با یک شعر، درس علوم را به یاد می‌سپاریم.";
  const SubjectWords* words = wordsOf(module.subject);
  return std::string(words ? words->caption : "با هم یاد می‌گیریم.");
}

}  // namespace grade6::tools

namespace grade6::tools {

namespace {

constexpr int kHouse = 1, kTree = 2, kChild = 4;

constexpr StoryPage kStories[][3] = {
    {{"صبح زود، سارا بیدار شد و دید باغچه‌ی خانه تشنه "
      "است.",
      0, kHouse | kChild},
     {"او سطل آب را برداشت و به گل‌ها و درخت کوچک آب داد.", 1,
      kTree | kChild},
     {"عصر که شد، گل‌ها سرشان را بالا گرفتند و سارا لبخند "
      "زد.",
      2, kHouse | kTree}},
    {{"علی سر راه مدرسه کیف پولی روی زمین پیدا کرد.", 0, kChild},
     {"او کیف را به دفتر مدرسه برد تا صاحبش پیدا شود.", 1, kHouse},
     {"صاحب کیف پیرمرد مهربانی بود که از علی بسیار سپاسگزار شد.", 2, kHouse | kChild}},
    {{"شبی پرستاره، جغد کوچکی روی شاخه‌ی درخت نشسته بود.",
      3, kTree},
     {"او به ستاره‌ها نگاه کرد و آن‌ها را یکی‌یکی شمرد.",
      3, kTree | kChild},
     {"صبح که شد، جغد خوابید و خواب ستاره‌ها را دید.", 0,
      kTree}},
    {{"مریم و دوستانش در پارک بازی می‌کردند.", 1, kTree | kChild},
     {"یکی از بچه‌ها زمین خورد و پایش درد گرفت.", 1, kTree},
     {"مریم کمکش کرد تا به خانه برسد؛ دوستی یعنی همین.", 2, kHouse | kChild}},
    {{"در روستایی کوچک، کشاورزی دانه‌های گندم را در زمین "
      "کاشت.",
      0, kHouse},
     {"او هر روز به مزرعه آب داد و صبر کرد.", 1, kTree},
     {"تابستان که رسید، گندم‌ها طلایی شدند و همه نان "
      "تازه "
      "خوردند.",
      2, kHouse | kTree}},
    {{"رضا می‌خواست دوچرخه‌سواری یاد بگیرد، اما چند بار "
      "زمین "
      "خورد.",
      0, kChild},
     {"پدرش گفت: هر بار که بیفتی، چیز تازه‌ای یاد "
      "می‌گیری.",
      1, kTree | kChild},
     {"عصر آن روز، رضا تا سر کوچه رکاب زد و خوشحال شد.", 2, kHouse | kChild}},
    {{"شب بود و باران تندی می‌بارید.", 3, kHouse},
     {"گربه‌ی کوچکی پشت در خانه از سرما می‌لرزید.", 3,
      kHouse | kChild},
     {"زهرا او را به خانه آورد و به او شیر گرم داد.", 0, kHouse | kChild}},
    {{"لاک‌پشت و خرگوش با هم مسابقه‌ی دو گذاشتند.", 0, kTree},
     {"خرگوش تند دوید و زیر درختی خوابش برد.", 1, kTree},
     {"لاک‌پشت آرام و بی‌وقفه رفت و زودتر به خط پایان "
      "رسید.",
      2, kTree}},
    {{"نرگس هر هفته کتاب تازه‌ای از کتابخانه می‌گرفت.", 0,
      kHouse | kChild},
     {"او قصه‌ها را برای برادر کوچکش بلند می‌خواند.", 1,
      kChild},
     {"شب‌ها برادرش با قصه‌های نرگس آرام به خواب "
      "می‌رفت.",
      3, kHouse}},
    {{"کلاغی تشنه کوزه‌ای پیدا کرد که کمی آب در ته آن بود.",
      0, kTree | kChild},
     {"نوکش به آب نمی‌رسید؛ پس سنگ‌ریزه‌ها را یکی‌یکی "
      "در "
      "کوزه "
      "انداخت.",
      1, kTree},
     {"آب بالا آمد و کلاغ با فکر خودش سیراب شد.", 2, kTree}},
};

}  // namespace

std::vector<StoryPage> storyPages(const LessonModule& module) {
  const auto& story = kStories[(std::max(module.lesson, 1) - 1) % std::size(kStories)];
  return {std::begin(story), std::end(story)};
}

std::string narrationOf(const LessonModule& module) {
  return moduleTitle(module) + ". " + moduleCaption(module);
}

}  // namespace grade6::tools
