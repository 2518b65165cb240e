#pragma once
// What an encouragement's script reaches. The encouragement plays over a scoring already made,
// so it has no scoring entry: its app.evaluate does nothing but say so, once for each
// encouragement shown, instead of scoring again and showing another encouragement. Its app.home
// goes home as a module's does.

#include <array>
#include <string>

#include "platform/log/debug_log.hpp"
#include "platform/movie/movie_host.hpp"
#include "shell/navigation.hpp"

namespace grade6 {

class EncouragementHost final : public platform::MovieHost {
 public:
  EncouragementHost(platform::DebugLog& log, Navigation& navigation)
      : log_(log), navigation_(navigation) {}

  // The encouragement `module` ("orvin/grd06/tashvigh/t3.movie") is being shown.
  void shown(std::string module);

  void evaluate(const std::array<double, 8>& values) override;
  void home() override;

 private:
  platform::DebugLog& log_;
  Navigation& navigation_;
  std::string module_;
  bool refused_ = false;
};

}  // namespace grade6
