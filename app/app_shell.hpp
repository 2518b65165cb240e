#pragma once
// The application object: the composition root of one run. It owns one object per subsystem,
// builds them in the order in which they use each other and hands each exactly what it uses;
// it owns the screen timeline with every screen of the app, the handler registry and the run
// state. The operations that move between screens (entering a screen, the back rule, home,
// quit) are its own, and reach the subsystems as their Navigation; everything else lives on
// the subsystem that owns it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/screen_timeline.hpp"
#include "shell/app_state.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"
#include "shell/server_settings.hpp"

namespace platform {
struct KeyEvent;
struct Platform;
}  // namespace platform

namespace grade6 {

class Catalogue;
class Database;
class LessonItems;
class MessageBox;
class SubjectScreens;
class LessonDownloads;
class SharedPacks;
class ExerciseScoring;
class ModulePlayer;
class LessonScreens;
class ReportCard;
class ReportScreens;
class ReportSubmission;
class PortalLinks;
class StartBanner;
class MainMenu;
class StartUp;
class ScreenGraph;

class AppShell : public Navigation {
 public:
  explicit AppShell(platform::Platform& platform, ServerSettings servers = {});
  virtual ~AppShell();
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // Enters the start screen: the start step runs.
  void launch();

  // Navigation.
  std::string currentLabel() const override { return timeline_.currentLabel(); }
  void tarnsationfxto(std::string_view label) override;
  void gotobacksatage(std::string_view label) override;
  void home_Clicked() override;

  void back_Clicked();
  void onKey(platform::KeyEvent& event);
  void exitApp();
  void karnameh_Clicked();

  // What the headless driver reads and calls: the screens by label, whether the timeline
  // holds, the operations by name, and the values by name.
  const platform::ScreenTimeline& timeline() const { return timeline_; }
  const HandlerRegistry& handlers() const { return handlers_; }
  // A value by its name, as the headless driver prints it: "0", "\"text\"", "null", "absent";
  // none when no value has that name. A lesson value prints "null" before the first
  // computation.
  std::optional<std::string> field(std::string_view name) const;

 protected:
  // Protected, not private, for the tests alone: their view of the parts
  // (tests/support/test_shell.hpp) derives from this class. Declared in the order they are
  // built in; each is handed only those declared before it (a callback reaches one declared
  // later).
  platform::Platform& platform_;
  ServerSettings servers_;
  platform::ScreenTimeline timeline_;
  HandlerRegistry handlers_;
  AppState state_;
  std::unique_ptr<Catalogue> catalogue_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<LessonItems> items_;
  std::unique_ptr<MessageBox> messageBox_;
  std::unique_ptr<SubjectScreens> subjectScreens_;
  std::unique_ptr<LessonDownloads> downloads_;
  std::unique_ptr<SharedPacks> packs_;
  std::unique_ptr<ExerciseScoring> scoring_;
  std::unique_ptr<ModulePlayer> player_;
  std::unique_ptr<LessonScreens> lessonScreens_;
  std::unique_ptr<ReportCard> reportCard_;
  std::unique_ptr<ReportScreens> reportScreens_;
  std::unique_ptr<ReportSubmission> reportSubmission_;
  std::unique_ptr<PortalLinks> portalLinks_;
  std::unique_ptr<StartBanner> banner_;
  std::unique_ptr<MainMenu> mainMenu_;
  std::unique_ptr<StartUp> startUp_;
  std::unique_ptr<ScreenGraph> screens_;

 private:
  void registerHandlers();
};

}  // namespace grade6
