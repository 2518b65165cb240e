#pragma once
// The message box `msg_box` of the current screen, with its one line of text `msg_txt`.

#include <string>

namespace grade6 {

class AppShell;

class MessageBox {
 public:
  static constexpr double kHideAfterMs = 3000;

  explicit MessageBox(AppShell& shell) : shell_(shell) {}

  // Puts the text into `msg_txt` and shows or hides the box; does nothing on a screen that has
  // no message box.
  void showMsg(const std::string& text, bool visible);
  // Shows the text, and hides the box 3000 ms later. The hide belongs to this show alone and is
  // never cancelled, so a later show may be hidden early.
  void showForAWhile(const std::string& text);

 private:
  AppShell& shell_;
};

}  // namespace grade6
