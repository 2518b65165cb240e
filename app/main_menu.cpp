#include "app/main_menu.hpp"

#include <cmath>

#include "app/start_banner.hpp"
#include "art/menu_art.hpp"
#include "content/shared_packs.hpp"
#include "platform/display/controls.hpp"
#include "shell/control_names.hpp"
#include "store/database.hpp"

namespace grade6 {

MainMenu::MainMenu(platform::EventLoop& loop, platform::Stage& stage, platform::SoundPlayer& sound,
                   platform::ScreenTimeline& timeline, AppState& state, HandlerRegistry& handlers,
                   Navigation& navigation, const Catalogue& catalogue, Database& database,
                   SharedPacks& packs, StartBanner& banner)
    : loop_(loop),
      stage_(stage),
      sound_(sound),
      timeline_(timeline),
      state_(state),
      handlers_(handlers),
      navigation_(navigation),
      catalogue_(catalogue),
      database_(database),
      packs_(packs),
      banner_(banner) {
  handlers.add("planetdown", HandlerRegistry::Handler([this](const HandlerCall& call) {
                 if (call.pointer) planetdown(*call.pointer);
               }));
  handlers.add("planetclicked", HandlerRegistry::Handler([this](const HandlerCall& call) {
                 if (call.pointer) planetclicked(*call.pointer);
               }));
  // The arrows beside the planets swipe as the gesture does.
  handlers.add("menu_prev_Clicked", [this] { onSwipe(1); });
  handlers.add("menu_next_Clicked", [this] { onSwipe(-1); });
  handlers.add("packs_retry_Clicked", [this] { packs_.retry(); });
}

MainMenu::~MainMenu() {
  loop_.frameTicked().disconnect("loop");
  stage_.swiped().disconnect("onSwipe");
}

void MainMenu::enter() {
  loop_.frameTicked().connect("removeBgLoader", [this] { banner_.removeBgLoader(); });
  timeline_.hold();
  state_.currentX = 0;
  bindControls();
  database_.initdb();
  buildHolder();
  SharedPacks& packs = packs_;
  packs.subscribeNetworkChange();
  packs.fetchFirstMissing();
  packs.resumeUnpack();
  addPlanets();
  markDot();
  loop_.frameTicked().connect("loop", [this] { this->loop(); });
  stage_.swiped().connect("onSwipe", [this](int offset) { onSwipe(offset); });
}

void MainMenu::bindControls() {
  platform::Container& screen = stage_.screen();
  HandlerRegistry& handlers = handlers_;
  for (const char* name : {control::kKarnameh, control::kFriendBt, control::kHelpBt,
                           control::kSokhanBt, control::kAboutBt, control::kExitApp,
                           control::kMenuPrev, control::kMenuNext, control::kPacksRetry}) {
    std::string handler =
        std::string(name) == control::kExitApp ? "exitApp" : std::string(name) + "_Clicked";
    if (auto* c = screen.find(name); c && handlers.has(handler)) handlers.bindTap(*c, handler);
  }
}

void MainMenu::buildHolder() {
  platform::Stage& stage = stage_;
  // A strip left from an entry that did not leave through a planet goes first.
  if (holder_) stage.discard(*holder_);
  holder_ = stage.root().make<platform::Container>("holder");
  holder_->setWindow({state_.currentX, 0, stage.width(), stage.height()});
}

void MainMenu::addPlanets() {
  const double w = stage_.width(), h = stage_.height();
  for (int n = 1; n <= 9; ++n) {
    const SubjectRecord* subject = catalogue_.subjectByPlanet(n);
    auto* planet = holder_->add(art::planet(n, subject ? subject->folder : ""));
    planet->setPosition(w * (n - 1) + w / 2, h / 2);
    handlers_.bindPress(*planet, "planetdown");
    handlers_.bindRelease(*planet, "planetclicked");
  }
}

void MainMenu::leave() {
  loop_.frameTicked().disconnect("loop");
  stage_.swiped().disconnect("onSwipe");
  if (holder_) stage_.discard(*holder_);
  holder_ = nullptr;
}

void MainMenu::planetdown(const platform::PointerEvent& event) {
  state_.xmouse = event.stage.x;
}

void MainMenu::planetclicked(const platform::PointerEvent& event) {
  if (!catalogue_.packsReady()) return;
  // A release with no press before it leaves `xmouse` not a number: no tap.
  if (!(std::fabs(event.stage.x - state_.xmouse) < kTapSlop)) return;
  std::string label = event.currentTarget->name();
  leave();
  navigation_.tarnsationfxto(label);
}

void MainMenu::loop() {
  if (!holder_) return;
  AppState& s = state_;
  const double w = stage_.width(), h = stage_.height();
  s.currentX += (s.index * w - s.currentX) * kGlide;
  holder_->setWindow({s.currentX, 0, w, h});
}

void MainMenu::markDot() {
  platform::Container& screen = stage_.screen();
  for (int n = 1; n <= art::kMenuDots; ++n)
    if (auto* dot = screen.findAs<platform::Clip>(control::menuDotName(n)))
      dot->setState(n == state_.index + 1 ? 2 : 1);
}

void MainMenu::onSwipe(int offset) {
  AppState& s = state_;
  if (offset == 1 && s.index > 0) --s.index;
  if (offset == -1 && s.index < 8) ++s.index;
  markDot();
  sound_.play("vp" + std::to_string(s.index + 1));
}

}  // namespace grade6
