#include "app/start_up.hpp"

#include <cmath>
#include <string>

#include "app/leftover_sweep.hpp"
#include "app/start_banner.hpp"
#include "art/movie_art.hpp"
#include "content/storage_layout.hpp"
#include "lessons/module_player.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {

namespace {
constexpr const char* kBannerPath = "/panel/storage/pictures/banners/";
}

StartUp::StartUp(platform::EventLoop& loop, platform::Stage& stage,
                 const platform::Storage& storage, platform::DebugLog& log,
                 platform::StoragePermission& permission, platform::ScreenTimeline& timeline,
                 AppState& state, const HandlerRegistry& handlers, const ServerSettings& servers,
                 const Catalogue& catalogue, Database& database, StartBanner& banner,
                 ModulePlayer& player, Exits exits)
    : loop_(loop),
      stage_(stage),
      storage_(storage),
      log_(log),
      permission_(permission),
      timeline_(timeline),
      state_(state),
      handlers_(handlers),
      servers_(servers),
      catalogue_(catalogue),
      database_(database),
      banner_(banner),
      player_(player),
      exits_(std::move(exits)) {}

StartUp::~StartUp() {
  loop_.frameTicked().disconnect("loading");
  if (file_) file_->answered().disconnect("onPerm");
}

void StartUp::startStep() {
  file_ = &permission_;
  if (file_->status() == "granted") {
    bannerStep();
  } else {
    file_->request();
  }
  file_->answered().connect("onPerm", [this](const std::string& status) { onPerm(status); });
  timeline_.hold();
}

void StartUp::onPerm(const std::string& status) {
  ++onPermCalls_;
  if (status == "granted") {
    bannerStep();
  } else {
    exits_.exitApp();
  }
}

void StartUp::bannerStep() {
  // First, while nothing is written or unpacking yet: the database and the banner are next.
  sweepLeftovers(storage_, catalogue_, log_);
  StartBanner& banner = banner_;
  banner.fetchBanner();
  banner.downloadBanner(servers_.portalBase() + kBannerPath + banner.banner());
}

void StartUp::initialisationStep() {
  AppState& s = state_;
  auto& loop = loop_;
  s.index = 0;
  s.baseDir = layout::baseDir;
  s.tizer = layout::tizer;
  s.tashvigh = layout::tashvigh;
  s.tashvighZip = layout::tashvighZip;
  s.tizerZip = layout::tizerZip;
  banner_.loadBackground();
  database_.setMydate(std::chrono::system_clock::now());
  loop.frameTicked().connect("loading", [this] { loading(); });
  database_.initdb();
  s.timedone = 0;
  s.myresult.clear();
  s.myTimer = std::make_unique<platform::Timer>(loop, platform::millis(1000),
                                                [this] { handlers_.call("timerListener"); });
  s.loadert = player_.makeLayer("loadert");
  s.encouragementBytes.clear();
  stage_.keyPressed().connect("onKey", [this](platform::KeyEvent& event) { exits_.onKey(event); });
  s.loader = player_.makeLayer("loader");
  s.loader->setLook(art::movieLook());
  s.moduleBytes.clear();
  timeline_.hold();
  initialised_ = true;
}

void StartUp::loading() {
  platform::Stage& stage = stage_;
  auto total = stage.ownBytesTotal();
  auto loaded = stage.ownBytesLoaded();
  auto percent = total ? static_cast<long>(std::floor(100.0 * loaded / total)) : 0L;
  if (auto* text = dynamic_cast<platform::TextField*>(stage.root().find("loader_txt")))
    text->setText(std::to_string(percent) + "%");
  if (loaded == total) {
    timeline_.play();
    loop_.frameTicked().disconnect("loading");
  }
}

}  // namespace grade6
