#include "tools/make-content/persian_words.hpp"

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
