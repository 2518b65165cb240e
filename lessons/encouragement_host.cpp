/*
 * Passes the encouragement script's home call to the navigation; shown() rearms the single log
 * line that evaluate may write.
 */
#include "lessons/encouragement_host.hpp"

#include <utility>

namespace grade6 {

void EncouragementHost::shown(std::string module) {
  module_ = std::move(module);
  refused_ = false;
}

void EncouragementHost::evaluate(const std::array<double, 8>&) {
  if (std::exchange(refused_, true)) return;
  log_.write("encouragement app.evaluate ignored: " + module_);
}

void EncouragementHost::home() {
  navigation_.home_Clicked();
}

}  // namespace grade6
