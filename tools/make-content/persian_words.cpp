#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

struct SubjectWords {
  std::string_view folder;
  std::string_view name;
  std::string_view caption;
};

constexpr SubjectWords kSubjects[] = {
    {"olum", "علوم",
     "در این درس می‌بینیم که طبیعت چگونه کار می‌کند."},
    {"ejtemai", "مطالعات اجتماعی",
     "در این درس با سرزمین و مردم آن آشنا می‌شویم."},
    {"farsi", "فارسی",
     "در این درس با هم می‌خوانیم و واژه‌های تازه یاد "
     "می‌گیریم."},
    {"Riazi", "ریاضی",
     "در این درس با عددها و شکل‌ها کار می‌کنیم."},
    {"dikte", "املا", "در این درس واژه‌ها را با دقت می‌نویسیم."},
    {"qoran", "قرآن",
     "در این درس آیه‌های قرآن را با هم می‌خوانیم."},
    {"sher", "شعر",
     "با هم شعر می‌خوانیم و به آهنگ واژه‌ها گوش "
     "می‌دهیم."},
    {"talebox", "داستان", "با هم یک داستان شیرین می‌شنویم."},
    {"Asemani", "هدیه‌های آسمان",
     "در این درس با هدیه‌های آسمانی آشنا می‌شویم."},
};

const SubjectWords* wordsOf(std::string_view folder) {
  for (const auto& subject : kSubjects)
    if (subject.folder == folder) return &subject;
  return nullptr;
}

}  // namespace

std::string subjectName(std::string_view folder) {
  const SubjectWords* words = wordsOf(folder);
  return std::string(words ? words->name : folder);
}

std::string persianNumber(int value) {
  static constexpr std::string_view kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  const std::string western = std::to_string(value);
  std::string persian;
  for (char c : western) persian += c == '-' ? std::string_view("-") : kDigits[c - '0'];
  return persian;
}

std::string moduleTitle(const LessonModule& module) {
  const std::string part = module.place == LessonPlace::ExtraModule ? " — شعر " : " — درس ";
  return subjectName(module.subject) + part + persianNumber(module.lesson);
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
