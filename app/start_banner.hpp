#pragma once
// The start banner: its name from the database, its download, the background picture of the
// start-up screens, and its removal once the main menu is shown. The banner step ends by
// setting the timeline playing exactly once.

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/screen_timeline.hpp"
#include "platform/display/stage.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/net/network.hpp"
#include "platform/picture/picture_loader.hpp"
#include "platform/storage/storage.hpp"
#include "shell/server_settings.hpp"

namespace platform {
class Probe;
class Transfer;
enum class Reachability;
}  // namespace platform

namespace grade6 {

class Database;

class StartBanner {
 public:
  // The folder of the stored banner, in private storage as in the install directory.
  static constexpr std::string_view kFolder = "banner/";
  static constexpr const char* kShippedBanner = "banner/default.jpg";

  StartBanner(platform::EventLoop& loop, platform::Stage& stage, const platform::Storage& storage,
              platform::Network& network, const ServerSettings& servers, Database& database,
              platform::ScreenTimeline& timeline);
  ~StartBanner();

  // Opens the database and reads the banner name; sets `banner` and `imageFile`.
  void fetchBanner();
  // Probes the content server, fetches the banner from its portal address into `imageFile`,
  // then sets the timeline playing once, whatever happened.
  void downloadBanner(const std::string& address);
  // Starts loading the background: `imageFile` if storage holds it, else the shipped banner.
  void loadBackground();
  // Frame-tick handler from the first main-menu entry on: releases the background load (at once,
  // also with a decode under way) and takes the banner and the loading display off the display,
  // each only if it is shown.
  void removeBgLoader();

  const std::string& banner() const { return banner_; }
  const std::string& imageFile() const { return imageFile_; }
  int playsSet() const { return playsSet_; }

 private:
  void announceStatus(platform::Reachability status);
  void loaded(platform::Bytes body);
  void onCompleteHandler(platform::PictureResult picture);
  void setPlaying();

  platform::EventLoop& loop_;
  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::Network& network_;
  const ServerSettings& servers_;
  Database& database_;
  platform::ScreenTimeline& timeline_;
  std::string banner_ = "default.jpg";
  std::string imageFile_ = "banner/default.jpg";
  std::string address_;
  std::unique_ptr<platform::Probe> monitor_;
  std::unique_ptr<platform::Transfer> urlStream_;
  std::unique_ptr<platform::PictureLoad> bgLoader_;
  std::shared_ptr<const platform::Image> image_;
  int playsSet_ = 0;
};

}  // namespace grade6
