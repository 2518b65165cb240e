#pragma once
// The application object: the composition root of one run. It owns one object per subsystem,
// the screen timeline with every screen of the app, the handler registry and the shared state.
// The operations that move between screens (entering a screen, the back rule, home, quit) are
// its own; everything else lives on the subsystem that owns it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/catalogue.hpp"
#include "platform/platform.hpp"
#include "shell/app_state.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"
#include "shell/server_settings.hpp"
#include "store/database.hpp"

namespace grade6 {

class StartUp;
class StartBanner;
class MainMenu;
class ScreenGraph;
class MessageBox;
class SubjectScreens;
class LessonScreens;
class LessonDownloads;
class SharedPacks;
class PortalLinks;
class ModulePlayer;
class ExerciseScoring;
class LessonItems;
class ReportCard;
class ReportScreens;
class ReportSubmission;

class AppShell : public Navigation {
 public:
  explicit AppShell(platform::Platform& platform, ServerSettings servers = {});
  virtual ~AppShell();
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // Enters the start screen: the start step runs.
  void launch();

  // Enters the screen with that label, holds there and runs its entry action.
  void tarnsationfxto(std::string_view label) override;
  // The back rule, decided by the first two characters of `label`.
  void gotobacksatage(std::string_view label) override;
  void back_Clicked();
  void onKey(platform::KeyEvent& event);
  void home_Clicked() override;
  void exitApp();
  void karnameh_Clicked();

  std::string currentLabel() const override { return timeline_.currentLabel(); }

  platform::Platform& platform() { return platform_; }
  const ServerSettings& servers() const { return servers_; }
  platform::Stage& stage() { return platform_.stage; }
  platform::DebugLog& log() { return platform_.log; }
  platform::ScreenTimeline& timeline() { return timeline_; }
  HandlerRegistry& handlers() { return handlers_; }
  AppState& state() { return state_; }
  const AppState& state() const { return state_; }

  StartUp& startUp() { return *startUp_; }
  StartBanner& banner() { return *banner_; }
  MainMenu& mainMenu() { return *mainMenu_; }
  ScreenGraph& screens() { return *screens_; }
  MessageBox& messageBox() { return *messageBox_; }
  SubjectScreens& subjectScreens() { return *subjectScreens_; }
  LessonScreens& lessonScreens() { return *lessonScreens_; }
  LessonDownloads& downloads() { return *downloads_; }
  SharedPacks& packs() { return *packs_; }
  const Catalogue& catalogue() const { return *catalogue_; }
  Database& database() { return *database_; }
  const LessonItems& items() const { return *items_; }
  ModulePlayer& player() { return *player_; }
  ExerciseScoring& scoring() { return *scoring_; }
  ReportCard& reportCard() { return *reportCard_; }
  ReportScreens& reportScreens() { return *reportScreens_; }
  ReportSubmission& reportSubmission() { return *reportSubmission_; }

  // A value by its name, as the headless driver prints it: "0", "\"text\"", "null", "absent";
  // none when no value has that name. A lesson value prints "null" before the first
  // computation.
  std::optional<std::string> field(std::string_view name) const;

 private:
  void registerHandlers();

  platform::Platform& platform_;
  ServerSettings servers_;
  platform::ScreenTimeline timeline_;
  HandlerRegistry handlers_;
  AppState state_;
  std::unique_ptr<Catalogue> catalogue_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<StartUp> startUp_;
  std::unique_ptr<StartBanner> banner_;
  std::unique_ptr<MainMenu> mainMenu_;
  std::unique_ptr<MessageBox> messageBox_;
  std::unique_ptr<SubjectScreens> subjectScreens_;
  std::unique_ptr<LessonScreens> lessonScreens_;
  std::unique_ptr<LessonDownloads> downloads_;
  std::unique_ptr<SharedPacks> packs_;
  std::unique_ptr<PortalLinks> portalLinks_;
  std::unique_ptr<LessonItems> items_;
  std::unique_ptr<ModulePlayer> player_;
  std::unique_ptr<ExerciseScoring> scoring_;
  std::unique_ptr<ReportCard> reportCard_;
  std::unique_ptr<ReportScreens> reportScreens_;
  std::unique_ptr<ReportSubmission> reportSubmission_;
  std::unique_ptr<ScreenGraph> screens_;
};

}  // namespace grade6
