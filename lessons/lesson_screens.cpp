#include "lessons/lesson_screens.hpp"

#include <cassert>

#include "content/storage_layout.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/lesson_pages.hpp"
#include "lessons/module_player.hpp"
#include "lessons/star_frame.hpp"
#include "platform/display/controls.hpp"
#include "shell/control_names.hpp"
#include "store/database.hpp"

namespace grade6 {

LessonScreens::LessonScreens(platform::Stage& stage, const platform::Storage& storage,
                             const Catalogue& catalogue, const LessonItems& items,
                             Database& database, HandlerRegistry& handlers, ModulePlayer& player,
                             ShowMessage showForAWhile)
    : stage_(stage),
      storage_(storage),
      catalogue_(catalogue),
      items_(items),
      database_(database),
      handlers_(handlers),
      player_(player),
      showForAWhile_(std::move(showForAWhile)) {
  registerHandlers();
}

void LessonScreens::registerHandlers() {
  HandlerRegistry& handlers = handlers_;
  for (const LessonItem& item : items_.items())
    handlers.add(item.handler, [this, &item] { openItem(item); });
  for (const LessonItem& item : items_.subjectScreenItems())
    handlers.add(item.handler, [this, &item] { openIfStored(item); });
}

void LessonScreens::openItem(const LessonItem& item) {
  player_.openModule(item.modulePath, item.testId, item.seekBar);
}

void LessonScreens::openIfStored(const LessonItem& item) {
  if (storage_.exists(item.modulePath + std::string(layout::kModuleExtension))) openItem(item);
}

void LessonScreens::bindTap(std::string_view control, const std::string& handler) {
  if (auto* c = stage_.screen().find(control)) handlers_.bindTap(*c, handler);
}

StarTally LessonScreens::starsOf(LessonId lesson) const {
  return tallyStars(items_.itemsOfLesson(lesson),
                    [this](const std::string& entry) { return database_.score(entry); });
}

void LessonScreens::enterPage(int planet, int lesson, int page) {
  const SubjectRecord* subject = catalogue_.subjectByPlanet(planet);
  assert(subject && "a lesson page of a planet of the catalogue");
  // The pupil comes back here after every exercise: a score the scoring could not store is
  // tried again, and its stars show from the score map either way.
  if (database_.hasKept() && database_.writeKept() == Database::Written::KeptStorageFull)
    showForAWhile_(kScoreNotStored);
  for (const LessonRecord& record : subject->lessons) {
    if (record.number != lesson || !record.screenLabel) continue;
    platform::Container& screen = stage_.screen();
    for (const LessonItem& item : items_.itemsOnPage(*record.screenLabel, page)) {
      bindTap(item.controlName, item.handler);
      if (!item.starDisplay) continue;
      if (auto* stars = screen.findAs<platform::Clip>(*item.starDisplay))
        stars->setState(starframe(database_.score(item.testId + "v")));
    }
  }
  // The page buttons are drawn on the paged screens only, and only what the page shows is bound.
  if (const LessonPage* buttons = pagedLessonPage(lesson, page)) {
    if (buttons->next) bindTap(buttons->next->control, buttons->next->handler);
    if (buttons->previous) bindTap(buttons->previous->control, buttons->previous->handler);
  }
  bindTap(control::kBack, "back_Clicked");
}

}  // namespace grade6
