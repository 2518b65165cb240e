#include "app/message_box.hpp"

#include "platform/display/controls.hpp"
#include "shell/control_names.hpp"

namespace grade6 {

void MessageBox::showMsg(const std::string& text, bool visible) {
  auto* box = dynamic_cast<platform::Container*>(stage_.screen().find(control::kMsgBox));
  if (!box) return;
  if (auto* field = box->findAs<platform::TextField>(control::kMsgTxt)) field->setText(text);
  box->setVisible(visible);
}

void MessageBox::showForAWhile(const std::string& text) {
  showMsg(text, true);
  loop_.setTimeout(platform::millis(kHideAfterMs), [this] { showMsg("", false); });
}

}  // namespace grade6
