#include "app/main_menu.hpp"

#include <cmath>

#include "app/app_shell.hpp"
#include "app/start_banner.hpp"
#include "art/screens.hpp"
#include "content/shared_packs.hpp"

namespace grade6 {

MainMenu::MainMenu(AppShell& shell) : shell_(shell) {
  HandlerRegistry& handlers = shell_.handlers();
  handlers.add("planetdown", HandlerRegistry::Handler([this](const HandlerCall& call) {
                 if (call.pointer) planetdown(*call.pointer);
               }));
  handlers.add("planetclicked", HandlerRegistry::Handler([this](const HandlerCall& call) {
                 if (call.pointer) planetclicked(*call.pointer);
               }));
}

MainMenu::~MainMenu() {
  shell_.platform().loop.frameTicked().disconnect("loop");
  shell_.stage().swiped().disconnect("onSwipe");
}

void MainMenu::enter() {
  auto& loop = shell_.platform().loop;
  loop.frameTicked().connect("removeBgLoader", [this] { shell_.banner().removeBgLoader(); });
  shell_.timeline().hold();
  shell_.state().currentX = 0;
  bindControls();
  shell_.database().initdb();
  buildHolder();
  SharedPacks& packs = shell_.packs();
  packs.subscribeNetworkChange();
  packs.fetchFirstMissing();
  packs.resumeUnpack();
  addPlanets();
  shell_.platform().loop.frameTicked().connect("loop", [this] { this->loop(); });
  shell_.stage().swiped().connect("onSwipe", [this](int offset) { onSwipe(offset); });
}

void MainMenu::bindControls() {
  platform::Container& screen = shell_.stage().screen();
  HandlerRegistry& handlers = shell_.handlers();
  for (const char* control :
       {"karnameh", "friendbt", "helpbt", "sokhanbt", "aboutbt", "exit_app"}) {
    std::string handler =
        std::string(control) == "exit_app" ? "exitApp" : std::string(control) + "_Clicked";
    if (auto* c = screen.find(control); c && handlers.has(handler)) handlers.bindTap(*c, handler);
  }
}

void MainMenu::buildHolder() {
  platform::Stage& stage = shell_.stage();
  // A strip left from an entry that did not leave through a planet goes first.
  if (holder_) stage.discard(*holder_);
  holder_ = stage.root().make<platform::Container>("holder");
  holder_->setWindow({shell_.state().currentX, 0, stage.width(), stage.height()});
}

void MainMenu::addPlanets() {
  const double w = shell_.stage().width(), h = shell_.stage().height();
  for (int n = 1; n <= 9; ++n) {
    const SubjectRecord* subject = shell_.catalogue().subjectByPlanet(n);
    auto* planet = holder_->add(art::planet(n, subject ? subject->folder : ""));
    planet->setPosition(w * (n - 1) + w / 2, h / 2);
    shell_.handlers().bindPress(*planet, "planetdown");
    shell_.handlers().bindRelease(*planet, "planetclicked");
  }
}

void MainMenu::leave() {
  shell_.platform().loop.frameTicked().disconnect("loop");
  shell_.stage().swiped().disconnect("onSwipe");
  if (holder_) shell_.stage().discard(*holder_);
  holder_ = nullptr;
}

void MainMenu::planetdown(const platform::PointerEvent& event) {
  shell_.state().xmouse = event.stage.x;
}

void MainMenu::planetclicked(const platform::PointerEvent& event) {
  if (!shell_.catalogue().packsReady()) return;
  // A release with no press before it leaves `xmouse` not a number: no tap.
  if (!(std::fabs(event.stage.x - shell_.state().xmouse) < kTapSlop)) return;
  std::string label = event.currentTarget->name();
  leave();
  shell_.tarnsationfxto(label);
}

void MainMenu::loop() {
  if (!holder_) return;
  AppState& s = shell_.state();
  const double w = shell_.stage().width(), h = shell_.stage().height();
  s.currentX += (s.index * w - s.currentX) * kGlide;
  holder_->setWindow({s.currentX, 0, w, h});
}

void MainMenu::onSwipe(int offset) {
  AppState& s = shell_.state();
  if (offset == 1 && s.index > 0) --s.index;
  if (offset == -1 && s.index < 8) ++s.index;
  shell_.platform().sound.play("vp" + std::to_string(s.index + 1));
}

}  // namespace grade6
