#pragma once
// The start banner: its name from the database, its download, and its removal once the main
// menu is shown. The banner step ends by setting the timeline playing exactly once.

#include <memory>
#include <string>

namespace grade6 {

class AppShell;

class StartBanner {
 public:
  explicit StartBanner(AppShell& shell) : shell_(shell) {}

  // Opens the database and reads the banner name; sets `banner` and `imageFile`.
  void fetchBanner();
  // Fetches the banner from its portal address, then sets the timeline playing once.
  void downloadBanner(const std::string& address);
  // Frame-tick handler from the first main-menu entry on: takes the banner and the loading
  // display off the display, each only if it is shown.
  void removeBgLoader();

  const std::string& banner() const { return banner_; }
  const std::string& imageFile() const { return imageFile_; }
  int playsSet() const { return playsSet_; }

 private:
  void setPlaying();

  AppShell& shell_;
  std::string banner_ = "default.jpg";
  std::string imageFile_ = "banner/default.jpg";
  int playsSet_ = 0;
};

}  // namespace grade6
