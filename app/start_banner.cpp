#include "app/start_banner.hpp"

#include "app/app_shell.hpp"

namespace grade6 {

void StartBanner::fetchBanner() {
  Database& database = shell_.database();
  database.initdb();
  database.fetchBannerName();
  banner_ = database.banner();
  // The name is one file name, in the portal address and in storage alike.
  if (banner_.find_first_of("/\\") != std::string::npos || banner_ == "." || banner_ == "..")
    banner_ = std::string(Database::kDefaultBanner);
  imageFile_ = "banner/" + banner_;
}

void StartBanner::downloadBanner(const std::string& /*address*/) {
  // Until the banner is fetched from the portal, the step ends as it does with the content
  // server unreachable: the timeline plays on from a later event, never from inside the start
  // step, which holds the timeline after it.
  shell_.platform().loop.setTimeout(0, [this] { setPlaying(); });
}

void StartBanner::setPlaying() {
  ++playsSet_;
  shell_.timeline().play();
}

void StartBanner::removeBgLoader() {
  platform::Stage& stage = shell_.stage();
  for (const char* name : {"background", "loader_txt", "loadprogress"})
    if (auto* shown = stage.root().child(name)) stage.discard(*shown);
}

}  // namespace grade6
