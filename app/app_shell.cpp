#include "app/app_shell.hpp"

#include "app/main_menu.hpp"
#include "app/message_box.hpp"
#include "app/portal_links.hpp"
#include "app/screen_graph.hpp"
#include "app/start_banner.hpp"
#include "app/start_up.hpp"
#include "art/persian_texts.hpp"
#include "art/start_up_art.hpp"
#include "art/subject_art.hpp"
#include "content/catalogue.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "content/subject_screens.hpp"
#include "lessons/exercise_scoring.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/lesson_screens.hpp"
#include "lessons/module_player.hpp"
#include "platform/platform.hpp"
#include "report/report_card.hpp"
#include "report/report_screens.hpp"
#include "report/report_submission.hpp"
#include "store/database.hpp"

namespace grade6 {

AppShell::AppShell(platform::Platform& platform, ServerSettings servers)
    : platform_(platform),
      servers_(std::move(servers)),
      timeline_(platform.loop, platform.stage),
      catalogue_(std::make_unique<Catalogue>(platform.storage)),
      database_(std::make_unique<Database>(platform.storage, platform.log)),
      items_(std::make_unique<LessonItems>(*catalogue_)),
      messageBox_(std::make_unique<MessageBox>(platform.stage, platform.loop)),
      subjectScreens_(std::make_unique<SubjectScreens>(
          platform.stage, platform.storage, platform.log, *catalogue_, handlers_, *this)),
      downloads_(std::make_unique<LessonDownloads>(
          platform.network, platform.networkWatch, platform.storage, platform.log, servers_,
          *catalogue_, handlers_, *subjectScreens_,
          [this](const std::string& text) { messageBox_->showForAWhile(text); })),
      packs_(std::make_unique<SharedPacks>(platform.loop, platform.stage, platform.storage,
                                           platform.log, platform.network, platform.networkWatch,
                                           servers_, *catalogue_, *this)),
      scoring_(std::make_unique<ExerciseScoring>(platform.loop, platform.stage, platform.storage,
                                                 platform.log, state_, *database_, handlers_, *this,
                                                 [this] { return player_->testid(); })),
      player_(std::make_unique<ModulePlayer>(platform.loop, platform.stage, platform.storage,
                                             platform.log, platform.sound, state_, handlers_, *this,
                                             *scoring_)),
      lessonScreens_(std::make_unique<LessonScreens>(
          platform.stage, platform.storage, *catalogue_, *items_, *database_, handlers_, *player_,
          [this](const std::string& text) { messageBox_->showForAWhile(text); })),
      reportCard_(std::make_unique<ReportCard>(*database_, platform.log, *catalogue_, *items_,
                                               *this, [this] { mainMenu_->leave(); })),
      reportScreens_(
          std::make_unique<ReportScreens>(platform.stage, handlers_, *this, reportCard_->values())),
      reportSubmission_(std::make_unique<ReportSubmission>(platform.stage, platform.log,
                                                           platform.network, servers_, *database_,
                                                           handlers_, reportCard_->values())),
      portalLinks_(
          std::make_unique<PortalLinks>(platform.browser, servers_, *catalogue_, handlers_)),
      banner_(std::make_unique<StartBanner>(platform.loop, platform.stage, platform.storage,
                                            platform.network, servers_, *database_, timeline_)),
      mainMenu_(std::make_unique<MainMenu>(platform.loop, platform.stage, platform.sound, timeline_,
                                           state_, handlers_, *this, *catalogue_, *database_,
                                           *packs_, *banner_)),
      startUp_(std::make_unique<StartUp>(
          platform.loop, platform.stage, platform.storage, platform.log, platform.permission,
          timeline_, state_, handlers_, servers_, *catalogue_, *database_, *banner_, *player_,
          StartUp::Exits{[this] { exitApp(); },
                         [this](platform::KeyEvent& event) { onKey(event); }})),
      screens_(std::make_unique<ScreenGraph>(
          timeline_, handlers_, *catalogue_, *items_, *startUp_, *mainMenu_, *subjectScreens_,
          *downloads_, *lessonScreens_, *player_, *reportScreens_, *reportSubmission_)) {
  registerHandlers();
  subjectScreens_->setReadyCaption([this](const LessonRecord& item) {
    return art::readyCaption(lessonScreens_->starsOf(item.lessonId));
  });
  art::buildLoadingDisplay(platform.stage.root());
  platform.stage.setTextShown(art::persianText);
}

// The loop and the stage belong to the platform and outlive the shell, so slots that point into it
// must go. MainMenu connects "removeBgLoader" on entry, but its own destructor drops only "loop"
// and "onSwipe".
AppShell::~AppShell() {
  platform_.loop.frameTicked().disconnect("removeBgLoader");
  platform_.stage.keyPressed().disconnect("onKey");
}

// The names are a contract: MainMenu::bindControls() derives "karnameh_Clicked" and "exitApp" from
// its control names, so renaming one here leaves that control dead without an error.
void AppShell::registerHandlers() {
  handlers_.add("back_Clicked", [this] { back_Clicked(); });
  handlers_.add("home_Clicked", [this] { home_Clicked(); });
  handlers_.add("exitApp", [this] { exitApp(); });
  handlers_.add("karnameh_Clicked", [this] { karnameh_Clicked(); });
  // For tours and tests: enter a screen by its label, and apply the back rule to a label.
  handlers_.add("tarnsationfxto", HandlerRegistry::Handler([this](const HandlerCall& call) {
                  // A call without arguments is ignored.
                  if (!call.args.empty()) tarnsationfxto(call.args.front());
                }));
  handlers_.add("gotobacksatage", HandlerRegistry::Handler([this](const HandlerCall& call) {
                  // A missing argument becomes an empty label, which matches no branch of the back
                  // rule, so the screen stays.
                  gotobacksatage(call.args.empty() ? std::string() : call.args.front());
                }));
}

void AppShell::launch() {
  timeline_.enter(1);
}

// The label is checked before anything is torn down, so an unknown one costs a log line and leaves
// the menu running. After a planet tap, MainMenu::leave() has already run once; the second call
// here finds holder_ null and discards nothing.
void AppShell::tarnsationfxto(std::string_view label) {
  if (!timeline_.positionOf(label)) {
    platform_.log.write("no screen labelled " + std::string(label));
    return;
  }
  // The carousel never outlives its screen, whichever way the menu is left.
  if (currentLabel() == "maina" && label != "maina") mainMenu_->leave();
  timeline_.gotoLabel(label);
}

// The rule looks at prefixes and is case-sensitive: "PL" is a subject screen, while "p" and a
// digit is a screen below one. Repeated back therefore climbs from "p3..." to "PLANET3", then to
// "maina", then out of the app. A label with no matching prefix stays where it is.
void AppShell::gotobacksatage(std::string_view label) {
  platform_.stage.collectMemory();
  // substr shortens the result for a label under two characters, so an empty label gives an empty
  // head instead of throwing.
  std::string_view head = label.substr(0, 2);
  if (head == "ma") {
    exitApp();
  } else if (head == "PL") {
    // Makes the carousel return to the planet the user came from. "PLANET3" has '3' at position 6,
    // which gives index 2, as the index counts from 0. The size test guards the read, and the
    // digits 1 to 9 keep the index within the 0 to 8 that onSwipe() also keeps.
    if (label.size() >= 7 && label[6] >= '1' && label[6] <= '9') state_.index = label[6] - '0' - 1;
    tarnsationfxto("maina");
  } else if (head == "ka") {
    tarnsationfxto("maina");
  } else if (head.size() == 2 && head[0] == 'p' && head[1] >= '1' && head[1] <= '9') {
    // Just the digit after the "p" is used, so a label starting with "p3" leads to "PLANET3"
    // whatever follows.
    tarnsationfxto(std::string("PLANET") + head[1]);
  } else if (head == "k_") {
    tarnsationfxto("karnameh");
  } else if (head == "lo") {
    // The module is taken down while its screen is still the current one; the way back is the
    // label kept in state_.backmenu.
    player_->teardown();
    tarnsationfxto(state_.backmenu);
  }
}

void AppShell::back_Clicked() {
  gotobacksatage(currentLabel());
}

void AppShell::onKey(platform::KeyEvent& event) {
  if (event.key != platform::Key::Back) return;
  // Suppressed for the back key even on a screen where the back rule moves nowhere.
  event.preventDefault();
  gotobacksatage(currentLabel());
}

// Leaving the loader needs the same teardown as the back rule does. The index is left alone, so
// the carousel glides back to the subject last chosen.
void AppShell::home_Clicked() {
  if (currentLabel() == "loader") player_->teardown();
  tarnsationfxto("maina");
}

void AppShell::exitApp() {
  platform_.loop.quit(0);
}

void AppShell::karnameh_Clicked() {
  reportCard_->calkarnameh();
}

// Names are tried in a fixed order: run state, user name, lesson values, then the score pattern.
// The quotes around text are what separates a user called null, printed as "null" in quotes, from
// no user, printed bare.
std::optional<std::string> AppShell::field(std::string_view name) const {
  auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  if (name == "index") return std::to_string(state_.index);
  if (name == "backmenu") return quoted(state_.backmenu);
  if (name == "myresult") return quoted(state_.myresult);
  if (name == "timedone") return std::to_string(static_cast<long long>(state_.timedone));
  if (name == "packsReady") return catalogue_->packsReady() ? "true" : "false";
  if (name == "username") {
    const auto& user = database_->username();
    return user ? quoted(*user) : "null";
  }
  const LessonValues& values = reportCard_->values();
  if (values.names(name)) {
    auto value = values.value(name);
    return value ? std::to_string(*value) : "null";
  }
  // A score entry: the test id followed by "v".
  if (name.size() > 1 && name.back() == 'v' && name.find('_') != std::string_view::npos) {
    // The whole name is the key, the final "v" included. A name of this shape without a score
    // gives "absent"; one lacking the underscore falls through to no value.
    auto score = database_->score(name);
    return score ? quoted(*score) : "absent";
  }
  return std::nullopt;
}

}  // namespace grade6
