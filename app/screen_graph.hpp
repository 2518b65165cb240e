#pragma once
// Every screen of the app with its entry action: the table of screens that the artwork put on
// the timeline, and the action each runs when it is entered (the lesson pages' is
// LessonScreens::enterPage).

#include <optional>
#include <vector>

#include "art/screens.hpp"
#include "content/catalogue.hpp"

namespace grade6 {

class AppShell;

class ScreenGraph {
 public:
  ScreenGraph(AppShell& shell, const Catalogue& catalogue);

  const std::vector<art::ScreenInfo>& screens() const { return screens_; }
  const art::ScreenInfo* screenAt(int position) const;
  const art::ScreenInfo* currentScreen() const;

  // The page handlers of the paged lesson screens.
  void nextPage();
  void previousPage();

 private:
  void enterSubject(const art::ScreenInfo& screen);
  void enterPlayer();
  void enterReportMenu();

  AppShell& shell_;
  std::vector<art::ScreenInfo> screens_;
};

}  // namespace grade6
