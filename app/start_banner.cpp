#include "app/start_banner.hpp"

#include "platform/display/controls.hpp"
#include "shell/control_names.hpp"
#include "store/database.hpp"

namespace grade6 {

StartBanner::StartBanner(platform::EventLoop& loop, platform::Stage& stage,
                         const platform::Storage& storage, platform::Network& network,
                         const ServerSettings& servers, Database& database,
                         platform::ScreenTimeline& timeline)
    : loop_(loop),
      stage_(stage),
      storage_(storage),
      network_(network),
      servers_(servers),
      database_(database),
      timeline_(timeline) {}
StartBanner::~StartBanner() = default;

void StartBanner::fetchBanner() {
  Database& database = database_;
  database.initdb();
  database.fetchBannerName();
  banner_ = database.banner();
  // The name is one file name, in the portal address and in storage alike.
  if (banner_.find_first_of("/\\") != std::string::npos || banner_ == "." || banner_ == "..")
    banner_ = std::string(Database::kDefaultBanner);
  imageFile_ = std::string(kFolder).append(banner_);
}

void StartBanner::downloadBanner(const std::string& address) {
  address_ = address;
  // The probe's report is a later event, so the start step holds the timeline before any
  // outcome sets it playing.
  monitor_ = network_.probe(servers_.contentBase() + "/",
                            [this](platform::Reachability status) { announceStatus(status); });
}

void StartBanner::announceStatus(platform::Reachability status) {
  monitor_.reset();  // only the first report counts
  if (status != platform::Reachability::Available) {
    setPlaying();
    return;
  }
  platform::TransferHandlers handlers;
  handlers.onCompleted = [this](platform::Bytes body) { loaded(std::move(body)); };
  // An error status counts as an error: its body is never written, so the stored picture
  // stays as it was.
  handlers.onFailed = [this](const platform::TransferError&) {
    urlStream_.reset();
    setPlaying();
  };
  urlStream_ = network_.get(address_, std::move(handlers));
}

void StartBanner::loaded(platform::Bytes body) {
  urlStream_.reset();
  // A failed write leaves the earlier file whole (a temporary file renamed over it); the
  // start-up goes on either way.
  (void)storage_.writeFile(imageFile_, body);
  setPlaying();
}

void StartBanner::setPlaying() {
  ++playsSet_;
  timeline_.play();
}

void StartBanner::loadBackground() {
  const platform::Storage& storage = storage_;
  auto file = storage.exists(imageFile_) ? storage.privatePath(imageFile_)
                                         : storage.installPath(kShippedBanner);
  bgLoader_ = platform::PictureLoad::start(
      loop_, std::move(file),
      [this](platform::PictureResult picture) { onCompleteHandler(std::move(picture)); });
}

void StartBanner::onCompleteHandler(platform::PictureResult picture) {
  // A picture that fails to load (none, no picture, or one too large to show: the loader refuses
  // those from their header) leaves the start-up screens without a banner.
  if (!picture) return;
  image_ = std::move(picture.value());
  platform::Container& root = stage_.root();
  auto* background = root.make<platform::Picture>("background", image_);
  for (const char* name : {control::kLoaderTxt, control::kLoadProgress})
    if (auto* shown = root.child(name)) root.bringToTop(*shown);
  background->setPosition(0, 0);
}

void StartBanner::removeBgLoader() {
  // Dropping a load still under way cancels it, so no banner shows over the main menu; the drop
  // does not wait for the decode, which ends on its own thread.
  bgLoader_.reset();
  image_.reset();
  platform::Stage& stage = stage_;
  for (const char* name : {"background", control::kLoaderTxt, control::kLoadProgress})
    if (auto* shown = stage.root().child(name)) stage.discard(*shown);
}

}  // namespace grade6
