#include "app/start_up.hpp"

#include <cmath>
#include <string>

#include "app/app_shell.hpp"
#include "app/leftover_sweep.hpp"
#include "app/start_banner.hpp"
#include "content/storage_layout.hpp"
#include "lessons/module_player.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {

namespace {
constexpr const char* kBannerPath = "/panel/storage/pictures/banners/";
}

StartUp::StartUp(AppShell& shell) : shell_(shell) {}

StartUp::~StartUp() {
  shell_.platform().loop.frameTicked().disconnect("loading");
  if (file_) file_->answered().disconnect("onPerm");
}

void StartUp::startStep() {
  file_ = &shell_.platform().permission;
  if (file_->status() == "granted") {
    bannerStep();
  } else {
    file_->request();
  }
  file_->answered().connect("onPerm", [this](const std::string& status) { onPerm(status); });
  shell_.timeline().hold();
}

void StartUp::onPerm(const std::string& status) {
  ++onPermCalls_;
  if (status == "granted") {
    bannerStep();
  } else {
    shell_.exitApp();
  }
}

void StartUp::bannerStep() {
  // First, while nothing is written or unpacking yet: the database and the banner are next.
  sweepLeftovers(shell_.platform().storage, shell_.catalogue(), shell_.log());
  StartBanner& banner = shell_.banner();
  banner.fetchBanner();
  banner.downloadBanner(shell_.servers().portalBase() + kBannerPath + banner.banner());
}

void StartUp::initialisationStep() {
  AppState& s = shell_.state();
  auto& loop = shell_.platform().loop;
  s.index = 0;
  s.baseDir = layout::baseDir;
  s.tizer = layout::tizer;
  s.tashvigh = layout::tashvigh;
  s.tashvighZip = layout::tashvighZip;
  s.tizerZip = layout::tizerZip;
  shell_.banner().loadBackground();
  shell_.database().setMydate(std::chrono::system_clock::now());
  loop.frameTicked().connect("loading", [this] { loading(); });
  shell_.database().initdb();
  s.timedone = 0;
  s.myresult.clear();
  s.myTimer = std::make_unique<platform::Timer>(
      loop, platform::millis(1000), [this] { shell_.handlers().call("timerListener"); });
  s.loadert = shell_.player().makeLayer("loadert");
  s.encouragementBytes.clear();
  shell_.stage().keyPressed().connect("onKey",
                                      [this](platform::KeyEvent& event) { shell_.onKey(event); });
  s.loader = shell_.player().makeLayer("loader");
  s.moduleBytes.clear();
  shell_.timeline().hold();
  initialised_ = true;
}

void StartUp::loading() {
  platform::Stage& stage = shell_.stage();
  auto total = stage.ownBytesTotal();
  auto loaded = stage.ownBytesLoaded();
  auto percent = total ? static_cast<long>(std::floor(100.0 * loaded / total)) : 0L;
  if (auto* text = dynamic_cast<platform::TextField*>(stage.root().find("loader_txt")))
    text->setText(std::to_string(percent) + "%");
  if (loaded == total) {
    shell_.timeline().play();
    shell_.platform().loop.frameTicked().disconnect("loading");
  }
}

}  // namespace grade6
