/*
 * Opens up the application object by deriving from it and returning references to the members it
 * inherits. It adds no state and no behaviour, so a test drives the same objects that the
 * application itself uses.
 */
#pragma once
// The application object as the tests see it: besides what the app shows of itself, every part
// it owns, so that a test can drive one subsystem directly and read its state.

#include "app/app_shell.hpp"
#include "app/main_menu.hpp"
#include "app/message_box.hpp"
#include "app/screen_graph.hpp"
#include "app/start_banner.hpp"
#include "app/start_up.hpp"
#include "content/catalogue.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "content/subject_screens.hpp"
#include "lessons/exercise_scoring.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/lesson_screens.hpp"
#include "lessons/module_player.hpp"
#include "report/report_card.hpp"
#include "report/report_screens.hpp"
#include "report/report_submission.hpp"
#include "store/database.hpp"

namespace grade6::testing {

// Inherits the constructors, so a test builds it just as it would an AppShell. The references
// belong to the shell and must not outlive it.
class TestShell final : public AppShell {
 public:
  using AppShell::AppShell;

  const ServerSettings& servers() const { return servers_; }
  AppState& state() { return state_; }
  // From here on the accessors dereference a pointer without checking it, so each may be called
  // only once the shell has created that part. The catalogue and the lesson items are handed out
  // read-only.
  const Catalogue& catalogue() const { return *catalogue_; }
  Database& database() { return *database_; }
  const LessonItems& items() const { return *items_; }
  MessageBox& messageBox() { return *messageBox_; }
  SubjectScreens& subjectScreens() { return *subjectScreens_; }
  LessonDownloads& downloads() { return *downloads_; }
  SharedPacks& packs() { return *packs_; }
  ExerciseScoring& scoring() { return *scoring_; }
  ModulePlayer& player() { return *player_; }
  LessonScreens& lessonScreens() { return *lessonScreens_; }
  ReportCard& reportCard() { return *reportCard_; }
  ReportScreens& reportScreens() { return *reportScreens_; }
  ReportSubmission& reportSubmission() { return *reportSubmission_; }
  StartBanner& banner() { return *banner_; }
  MainMenu& mainMenu() { return *mainMenu_; }
  StartUp& startUp() { return *startUp_; }
  ScreenGraph& screens() { return *screens_; }
};

}  // namespace grade6::testing
