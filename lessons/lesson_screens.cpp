#include "lessons/lesson_screens.hpp"

#include <cassert>

#include "app/app_shell.hpp"
#include "content/storage_layout.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/lesson_pages.hpp"
#include "lessons/module_player.hpp"
#include "lessons/star_frame.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {

LessonScreens::LessonScreens(AppShell& shell) : shell_(shell) {
  registerHandlers();
}

void LessonScreens::registerHandlers() {
  HandlerRegistry& handlers = shell_.handlers();
  for (const LessonItem& item : shell_.items().items())
    handlers.add(item.handler, [this, &item] { openItem(item); });
  for (const LessonItem& item : shell_.items().subjectScreenItems())
    handlers.add(item.handler, [this, &item] { openIfStored(item); });
}

void LessonScreens::openItem(const LessonItem& item) {
  shell_.player().openModule(item.modulePath, item.testId, item.seekBar);
}

void LessonScreens::openIfStored(const LessonItem& item) {
  if (shell_.platform().storage.exists(item.modulePath + std::string(layout::kModuleExtension)))
    openItem(item);
}

void LessonScreens::bindTap(std::string_view control, const std::string& handler) {
  if (auto* c = shell_.stage().screen().find(control)) shell_.handlers().bindTap(*c, handler);
}

void LessonScreens::enterPage(int planet, int lesson, int page) {
  const SubjectRecord* subject = shell_.catalogue().subjectByPlanet(planet);
  assert(subject && "a lesson page of a planet of the catalogue");
  for (const LessonRecord& record : subject->lessons) {
    if (record.number != lesson || !record.screenLabel) continue;
    platform::Container& screen = shell_.stage().screen();
    for (const LessonItem& item : shell_.items().itemsOnPage(*record.screenLabel, page)) {
      bindTap(item.controlName, item.handler);
      if (!item.starDisplay) continue;
      if (auto* stars = screen.findAs<platform::Clip>(*item.starDisplay))
        stars->setState(starframe(shell_.database().score(item.testId + "v")));
    }
  }
  // The page buttons are drawn on the paged screens only, and only what the page shows is bound.
  if (const LessonPage* buttons = pagedLessonPage(lesson, page)) {
    if (buttons->next) bindTap(buttons->next->control, buttons->next->handler);
    if (buttons->previous) bindTap(buttons->previous->control, buttons->previous->handler);
  }
  bindTap("back", "back_Clicked");
}

}  // namespace grade6
