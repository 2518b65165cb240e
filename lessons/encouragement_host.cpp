#include "lessons/encouragement_host.hpp"

#include <utility>

#include "app/app_shell.hpp"

namespace grade6 {

void EncouragementHost::shown(std::string module) {
  module_ = std::move(module);
  refused_ = false;
}

void EncouragementHost::evaluate(const std::array<double, 8>&) {
  if (std::exchange(refused_, true)) return;
  shell_.log().write("encouragement app.evaluate ignored: " + module_);
}

void EncouragementHost::home() {
  shell_.home_Clicked();
}

}  // namespace grade6
