/*
 * Turns a lesson record into its list of modules: an extra module yields a single entry made from
 * its own name, and other lessons are looked up by id in an item table that is built on first use
 * and shared by later calls.
 */
#include "tools/make-content/lesson_modules.hpp"

#include "content/catalogue.hpp"
#include "content/subject_record.hpp"
#include "lessons/lesson_items.hpp"

namespace grade6::tools {

namespace {

const LessonItems& itemTable() {
  // The table reads only the catalogue's constant records, never the storage.
  static const platform::Storage noStorage{"", ""};
  static const Catalogue catalogue(noStorage);
  static const LessonItems items(catalogue);
  return items;
}

}  // namespace

std::vector<LessonModule> lessonModules(const LessonRecord& item) {
  const std::string& subject = item.subject->folder;
  if (item.kind == LessonKind::ExtraModule) {
    // "sh_olum2" is the second extra module.
    const std::string& name = *item.moduleName;
    // Keeps only the digits after the last non-digit; std::stoi throws if the name ends without
    // one.
    const int own = std::stoi(name.substr(name.find_last_not_of("0123456789") + 1));
    return {{name, ModuleKind::Unscored, subject, own, LessonPlace::ExtraModule}};
  }
  std::vector<LessonModule> modules;
  for (const LessonItem& module : itemTable().itemsOfLesson(item.lessonId))
    modules.push_back({module.controlName, module.kind, subject, item.number});
  return modules;
}

}  // namespace grade6::tools
