#pragma once
// The message box `msg_box` of the current screen, with its one line of text `msg_txt`.

#include <string>

#include "platform/display/stage.hpp"
#include "platform/loop/event_loop.hpp"

namespace grade6 {

class MessageBox {
 public:
  static constexpr double kHideAfterMs = 3000;

  MessageBox(platform::Stage& stage, platform::EventLoop& loop) : stage_(stage), loop_(loop) {}

  // Puts the text into `msg_txt` and shows or hides the box; does nothing on a screen that has
  // no message box.
  void showMsg(const std::string& text, bool visible);
  // Shows the text, and hides the box 3000 ms later. The hide belongs to this show alone and is
  // never cancelled, so a later show may be hidden early.
  void showForAWhile(const std::string& text);

 private:
  platform::Stage& stage_;
  platform::EventLoop& loop_;
};

}  // namespace grade6
