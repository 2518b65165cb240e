#include "app/screen_graph.hpp"

#include "app/main_menu.hpp"
#include "app/start_up.hpp"
#include "content/lesson_download.hpp"
#include "content/subject_screens.hpp"
#include "lessons/lesson_pages.hpp"
#include "lessons/lesson_screens.hpp"
#include "lessons/module_player.hpp"
#include "report/report_screens.hpp"
#include "report/report_subjects.hpp"
#include "report/report_submission.hpp"

namespace grade6 {

using art::ScreenInfo;
using art::ScreenKind;

ScreenGraph::ScreenGraph(platform::ScreenTimeline& timeline, HandlerRegistry& handlers,
                         const Catalogue& catalogue, const LessonItems& items, StartUp& startUp,
                         MainMenu& mainMenu, SubjectScreens& subjectScreens,
                         LessonDownloads& downloads, LessonScreens& lessonScreens,
                         ModulePlayer& player, ReportScreens& reportScreens,
                         ReportSubmission& reportSubmission)
    : timeline_(timeline),
      catalogue_(catalogue),
      startUp_(startUp),
      mainMenu_(mainMenu),
      subjectScreens_(subjectScreens),
      downloads_(downloads),
      lessonScreens_(lessonScreens),
      player_(player),
      reportScreens_(reportScreens),
      reportSubmission_(reportSubmission) {
  screens_ = art::buildScreens(timeline_, catalogue, items);
  for (const ScreenInfo& screen : screens_) {
    std::function<void()> action;
    switch (screen.kind) {
      case ScreenKind::Start:
        action = [this] { startUp_.startStep(); };
        break;
      case ScreenKind::Initialisation:
        action = [this] { startUp_.initialisationStep(); };
        break;
      case ScreenKind::StartAnimation:
        break;
      case ScreenKind::MainMenu:
        action = [this] { mainMenu_.enter(); };
        break;
      case ScreenKind::Subject:
        action = [this, &screen] { enterSubject(screen); };
        break;
      case ScreenKind::LessonPage:
        action = [this, &screen] {
          lessonScreens_.enterPage(screen.planet, screen.lesson, screen.page);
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
            action = [this, &subject] { reportScreens_.enterReport(subject); };
        break;
    }
    // Only a subject screen with a download control holds the content server's connection;
    // every other screen lets it go.
    if (screen.kind != ScreenKind::Subject)
      action = [this, action = std::move(action)] {
        downloads_.keepConnected(false);
        if (action) action();
      };
    timeline_.setEntryAction(screen.position, std::move(action));
  }
  for (const LessonPage& page : pagedLessonPages()) {
    if (page.next && !handlers.has(page.next->handler))
      handlers.add(page.next->handler, [this] { nextPage(); });
    if (page.previous && !handlers.has(page.previous->handler))
      handlers.add(page.previous->handler, [this] { previousPage(); });
  }
}

const ScreenInfo* ScreenGraph::screenAt(int position) const {
  if (position < 1 || position > static_cast<int>(screens_.size())) return nullptr;
  return &screens_[position - 1];
}

const ScreenInfo* ScreenGraph::currentScreen() const {
  return screenAt(timeline_.position());
}

void ScreenGraph::enterSubject(const ScreenInfo& screen) {
  const SubjectRecord* subject = catalogue_.subjectByLabel(screen.label);
  if (subject) subjectScreens_.enter(*subject);
  downloads_.keepConnected(subject && subjectScreens_.showsDownloadControl(*subject));
}

void ScreenGraph::enterPlayer() {
  player_.enter();
}

void ScreenGraph::enterReportMenu() {
  reportScreens_.enterMenu();
  // Posts sent before the pupil left the menu may still be on their way.
  reportSubmission_.showSending();
}

void ScreenGraph::nextPage() {
  const ScreenInfo* screen = currentScreen();
  if (screen && screen->kind == ScreenKind::LessonPage && screen->page < screen->pages)
    timeline_.gotoPosition(screen->position + 1);
}

void ScreenGraph::previousPage() {
  const ScreenInfo* screen = currentScreen();
  if (screen && screen->kind == ScreenKind::LessonPage && screen->page > 1)
    timeline_.gotoPosition(screen->position - 1);
}

}  // namespace grade6
