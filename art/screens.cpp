#include "art/screens.hpp"

#include <cassert>

#include "art/lesson_art.hpp"
#include "art/menu_art.hpp"
#include "art/player_art.hpp"
#include "art/report_art.hpp"
#include "art/start_up_art.hpp"
#include "art/subject_art.hpp"
#include "content/catalogue.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/lesson_pages.hpp"
#include "report/lesson_values.hpp"
#include "report/report_subjects.hpp"

namespace grade6::art {

std::string lessonPageLabel(const std::string& screenLabel, int page) {
  return page == 1 ? screenLabel : screenLabel + "_" + std::to_string(page);
}

std::vector<ScreenInfo> buildScreens(platform::ScreenTimeline& timeline, const Catalogue& catalogue,
                                     const LessonItems& items) {
  assert(timeline.length() == 0);
  std::vector<ScreenInfo> screens;
  auto add = [&](ScreenInfo info, std::function<void(platform::Container&)> artwork) {
    info.position = timeline.append({info.label, std::move(artwork), {}});
    screens.push_back(std::move(info));
  };

  // The start-up positions carry no label: the back rule finds nothing to do there.
  add({ScreenKind::Start, 0, {}}, startScreen);
  add({ScreenKind::Initialisation, 0, {}}, initialisationScreen);
  for (int frame = 1; frame <= kStartAnimationFrames; ++frame)
    add({ScreenKind::StartAnimation, 0, {}},
        [frame](platform::Container& screen) { startAnimationFrame(screen, frame); });
  add({ScreenKind::MainMenu, 0, "maina"}, mainMenuScreen);

  for (int planet = 1; planet <= 9; ++planet) {
    const SubjectRecord* subject = catalogue.subjectByPlanet(planet);
    add({ScreenKind::Subject, 0, subject->screenLabel, planet},
        [subject](platform::Container& screen) { subjectScreen(screen, *subject); });
  }
  for (int planet = 1; planet <= 9; ++planet) {
    const SubjectRecord* subject = catalogue.subjectByPlanet(planet);
    for (const LessonRecord& lesson : subject->lessons) {
      if (!lesson.screenLabel) continue;
      int pages = pageCount(planet, lesson.number);
      for (int page = 1; page <= pages; ++page) {
        std::span<const LessonItem> shown = items.itemsOnPage(*lesson.screenLabel, page);
        add({ScreenKind::LessonPage, 0, lessonPageLabel(*lesson.screenLabel, page), planet,
             lesson.number, page, pages},
            [subject, n = lesson.number, page, pages, shown](platform::Container& screen) {
              lessonPage(screen, *subject, n, page, pages, shown);
            });
      }
    }
  }
  add({ScreenKind::Player, 0, "loader"}, playerScreen);
  add({ScreenKind::ReportMenu, 0, "karnameh"}, reportMenuScreen);
  const LessonValues values(catalogue, items);
  for (const ReportSubject& subject : kReportSubjects) {
    std::vector<ReportRow> rows;
    for (const LessonValueRow* row : values.rowsOf(subject.folder))
      rows.push_back({row->name, row->lesson});
    add({ScreenKind::Report, 0, subject.screen},
        [&subject, rows = std::move(rows)](platform::Container& screen) {
          reportScreen(screen, subject, rows);
        });
  }
  return screens;
}

}  // namespace grade6::art
