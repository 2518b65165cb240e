#pragma once
// The way between screens, as the subsystems below the application object use it: which screen
// is shown, entering a screen by its label, the back rule and going home. The application
// object implements it; a subsystem is handed it at construction and never sees more of the
// application than this.

#include <string>
#include <string_view>

namespace grade6 {

class Navigation {
 public:
  // The label of the screen shown, "" where the timeline has no label.
  virtual std::string currentLabel() const = 0;
  // Enters the screen with that label, holds there and runs its entry action.
  virtual void tarnsationfxto(std::string_view label) = 0;
  // The back rule, decided by the first two characters of `label`.
  virtual void gotobacksatage(std::string_view label) = 0;
  // To the main menu, tearing the player down first when it is shown.
  virtual void home_Clicked() = 0;

 protected:
  ~Navigation() = default;
};

}  // namespace grade6
