#include "app/start_up.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/leftover_sweep.hpp"
#include "app/start_banner.hpp"
#include "art/movie_art.hpp"
#include "content/storage_layout.hpp"
#include "lessons/module_player.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/net/network.hpp"
#include "shell/control_names.hpp"
#include "store/database.hpp"

namespace grade6 {

namespace {
constexpr const char* kBannerPath = "/panel/storage/pictures/banners/";

// The loading display of the start-up screens: its text as the loading step writes it ("37%"),
// and its bar at the same share.
void showPercent(platform::Stage& stage, long percent) {
  platform::Container& root = stage.root();
  if (auto* text = root.findAs<platform::TextField>(control::kLoaderTxt))
    text->setText(std::to_string(percent) + "%");
  if (auto* bar = root.findAs<platform::ProgressBar>(control::kLoadProgress))
    bar->setFraction(static_cast<double>(percent) / 100);
}
}  // namespace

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
  loop_.frameTicked().disconnect("bannerWait");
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
  bannerStart_ = loop_.now();
  loop_.frameTicked().connect("bannerWait", [this] { bannerWait(); });
}

void StartUp::bannerWait() {
  // The banner step waits on the content server, at most for its probe's time limit: the wait
  // so far fills the first part of the bar, so a slow server still shows the start-up moving.
  const double waited = static_cast<double>(loop_.now() - bannerStart_) /
                        static_cast<double>(platform::millis(
                            static_cast<double>(platform::Network::kProbeTimeLimit.count())));
  showPercent(stage_, static_cast<long>(std::floor(kBannerShare * std::min(waited, 1.0))));
}

void StartUp::initialisationStep() {
  AppState& s = state_;
  auto& loop = loop_;
  loop.frameTicked().disconnect("bannerWait");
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
  showPercent(stage, percent);
  if (loaded == total) {
    timeline_.play();
    loop_.frameTicked().disconnect("loading");
  }
}

}  // namespace grade6
