#include "app/main_menu.hpp"

#include "app/app_shell.hpp"
#include "app/start_banner.hpp"

namespace grade6 {

void MainMenu::enter() {
  auto& loop = shell_.platform().loop;
  loop.frameTicked().connect("removeBgLoader", [this] { shell_.banner().removeBgLoader(); });
  shell_.timeline().hold();
  shell_.state().currentX = 0;

  platform::Container& screen = shell_.stage().screen();
  HandlerRegistry& handlers = shell_.handlers();
  for (const char* control :
       {"karnameh", "friendbt", "helpbt", "sokhanbt", "aboutbt", "exit_app"}) {
    std::string handler =
        std::string(control) == "exit_app" ? "exitApp" : std::string(control) + "_Clicked";
    if (auto* c = screen.find(control); c && handlers.has(handler)) handlers.bindTap(*c, handler);
  }
}

}  // namespace grade6
