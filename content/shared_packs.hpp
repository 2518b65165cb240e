#pragma once
// The two shared packs, encouragement (`tashvigh`) and teaser (`tizer`): fetched from the main
// menu one after the other, unpacked under the storage root, resumed when an unpack was cut
// short, and fetched again on every network change while one is missing. While a pack is
// fetched the overlay `content` of the main menu shows its progress. A failure says whether the
// device is offline, its storage full, or the fetch failed otherwise, and the overlay offers
// `packs_retry`, which fetches again as a network change does; while the menu shows the failure
// the packs are fetched again by themselves every 30 s, quietly (the overlay keeps the failure
// until a fetch gets through), so a server that comes back without a network change is found.

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/catalogue.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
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
  // The failure when nothing came through the network: the device is not online.
  static constexpr const char* kOffline = "!SvÃº SºoT¹ÄH";
  // The failure when a pack did not fit: the device's storage is full.
  static constexpr const char* kNoSpace = "!SvÃº IÀ pIÃº yÃQ ÁHoM I]";
  static constexpr double kRetryAfterMs = 30'000;

  SharedPacks(platform::EventLoop& loop, platform::Stage& stage, const platform::Storage& storage,
              platform::DebugLog& log, platform::Network& network,
              platform::NetworkWatch& networkWatch, const ServerSettings& servers,
              const Catalogue& catalogue, const Navigation& navigation)
      : loop_(loop),
        stage_(stage),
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
  // The overlay's retry control: the same as a network change.
  void retry() { fetchFirstMissing(); }
  // Starts one pack download and returns at once.
  void contentDownload(const std::string& url, const std::string& zipFileName);

 private:
  struct PackDownload {
    std::string zipFile;
    std::unique_ptr<platform::Transfer> stream;
  };
  using Downloads = std::list<PackDownload>;

  void loaded(Downloads::iterator download, platform::Bytes body);
  void handle_error(Downloads::iterator download, const platform::TransferError& error);
  std::string packAddress(const std::string& zipFileName) const;
  void fetchTeaser(bool quiet = false);
  void fetchEncouragement(bool quiet = false);
  void fetchFirstMissing(bool quiet);
  // A quiet download leaves the overlay as it is until it completes.
  void startDownload(const std::string& url, const std::string& zipFileName, bool quiet);
  // Shows a failure text with its retry control, and fetches again 30 s later while it stands.
  void showFailure(const char* text);
  static bool isFailure(std::string_view text);
  void retryLater();
  void retryNow();
  // The overlay's parts while the main menu is shown, else null.
  platform::Container* overlay() const;
  void setOverlayText(const char* text);
  void showRetry(bool shown);

  platform::EventLoop& loop_;
  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  platform::Network& network_;
  platform::NetworkWatch& networkWatch_;
  const ServerSettings& servers_;
  const Catalogue& catalogue_;
  const Navigation& navigation_;
  Downloads downloads_;
  std::optional<platform::EventLoop::TimeoutId> retryTimeout_;
};

}  // namespace grade6
