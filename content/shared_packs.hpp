#pragma once
// The two shared packs, encouragement (`tashvigh`) and teaser (`tizer`): fetched from the main
// menu one after the other, unpacked under the storage root, resumed when an unpack was cut
// short, and fetched again on every network change while one is missing. While a pack is
// fetched the overlay `content` of the main menu shows its progress.

#include <list>
#include <memory>
#include <string>

#include "content/catalogue.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/net/network.hpp"
#include "platform/net/network_watch.hpp"
#include "platform/storage/storage.hpp"
#include "shell/navigation.hpp"
#include "shell/server_settings.hpp"

namespace grade6 {

class SharedPacks {
 public:
  static constexpr const char* kFetching = "... IÀ pIÃº yÃQ j¼±ºHj ÏIe nj";
  static constexpr const char* kFailed = "!IÀ pIÃº yÃQ j¼±ºHj nj I‰i";

  SharedPacks(platform::Stage& stage, const platform::Storage& storage, platform::DebugLog& log,
              platform::Network& network, platform::NetworkWatch& networkWatch,
              const ServerSettings& servers, const Catalogue& catalogue,
              const Navigation& navigation)
      : stage_(stage),
        storage_(storage),
        log_(log),
        network_(network),
        networkWatch_(networkWatch),
        servers_(servers),
        catalogue_(catalogue),
        navigation_(navigation) {}
  ~SharedPacks();

  // The pack steps of every main-menu entry, in order.
  void subscribeNetworkChange();
  void fetchFirstMissing();
  void resumeUnpack();

  void onNetworkChange() { fetchFirstMissing(); }
  // Starts one pack download and returns at once.
  void contentDownload(const std::string& url, const std::string& zipFileName);

 private:
  struct PackDownload {
    std::string zipFile;
    std::unique_ptr<platform::Transfer> stream;
  };
  using Downloads = std::list<PackDownload>;

  void loaded(Downloads::iterator download, platform::Bytes body);
  void handle_error(Downloads::iterator download, const std::string& error);
  std::string packAddress(const std::string& zipFileName) const;
  void fetchTeaser();
  void fetchEncouragement();
  // The overlay's parts while the main menu is shown, else null.
  platform::Container* overlay() const;
  void setOverlayText(const char* text);

  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  platform::Network& network_;
  platform::NetworkWatch& networkWatch_;
  const ServerSettings& servers_;
  const Catalogue& catalogue_;
  const Navigation& navigation_;
  Downloads downloads_;
};

}  // namespace grade6
