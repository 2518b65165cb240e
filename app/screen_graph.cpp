#include "app/screen_graph.hpp"

#include "app/app_shell.hpp"
#include "app/main_menu.hpp"
#include "app/start_up.hpp"
#include "content/subject_screens.hpp"
#include "lessons/lesson_pages.hpp"
#include "lessons/lesson_screens.hpp"
#include "lessons/module_player.hpp"
#include "report/report_screens.hpp"
#include "report/report_subjects.hpp"

namespace grade6 {

using art::ScreenInfo;
using art::ScreenKind;

ScreenGraph::ScreenGraph(AppShell& shell, const Catalogue& catalogue) : shell_(shell) {
  screens_ = art::buildScreens(shell_.timeline(), catalogue, shell_.items());
  for (const ScreenInfo& screen : screens_) {
    std::function<void()> action;
    switch (screen.kind) {
      case ScreenKind::Start:
        action = [this] { shell_.startUp().startStep(); };
        break;
      case ScreenKind::Initialisation:
        action = [this] { shell_.startUp().initialisationStep(); };
        break;
      case ScreenKind::StartAnimation:
        break;
      case ScreenKind::MainMenu:
        action = [this] { shell_.mainMenu().enter(); };
        break;
      case ScreenKind::Subject:
        action = [this, &screen] { enterSubject(screen); };
        break;
      case ScreenKind::LessonPage:
        action = [this, &screen] {
          shell_.lessonScreens().enterPage(screen.planet, screen.lesson, screen.page);
        };
        break;
      case ScreenKind::Player:
        action = [this] { enterPlayer(); };
        break;
      case ScreenKind::ReportMenu:
        action = [this] { enterReportMenu(); };
        break;
      case ScreenKind::Report:
        // No back control: the hardware back key is its only way back.
        for (const ReportSubject& subject : kReportSubjects)
          if (screen.label == subject.screen)
            action = [this, &subject] { shell_.reportScreens().enterReport(subject); };
        break;
    }
    if (action) shell_.timeline().setEntryAction(screen.position, std::move(action));
  }
  for (const LessonPage& page : pagedLessonPages()) {
    if (page.next && !shell_.handlers().has(page.next->handler))
      shell_.handlers().add(page.next->handler, [this] { nextPage(); });
    if (page.previous && !shell_.handlers().has(page.previous->handler))
      shell_.handlers().add(page.previous->handler, [this] { previousPage(); });
  }
}

const ScreenInfo* ScreenGraph::screenAt(int position) const {
  if (position < 1 || position > static_cast<int>(screens_.size())) return nullptr;
  return &screens_[position - 1];
}

const ScreenInfo* ScreenGraph::currentScreen() const {
  return screenAt(shell_.timeline().position());
}

void ScreenGraph::enterSubject(const ScreenInfo& screen) {
  if (const SubjectRecord* subject = shell_.catalogue().subjectByLabel(screen.label))
    shell_.subjectScreens().enter(*subject);
}

void ScreenGraph::enterPlayer() {
  shell_.player().enter();
}

void ScreenGraph::enterReportMenu() {
  shell_.reportScreens().enterMenu();
}

void ScreenGraph::nextPage() {
  const ScreenInfo* screen = currentScreen();
  if (screen && screen->kind == ScreenKind::LessonPage && screen->page < screen->pages)
    shell_.timeline().gotoPosition(screen->position + 1);
}

void ScreenGraph::previousPage() {
  const ScreenInfo* screen = currentScreen();
  if (screen && screen->kind == ScreenKind::LessonPage && screen->page > 1)
    shell_.timeline().gotoPosition(screen->position - 1);
}

}  // namespace grade6
