#pragma once
// The entry points a movie module has into the app, handed to its layer by the app.

#include <array>

namespace platform {

class MovieHost {
 public:
  virtual ~MovieHost() = default;
  // app.evaluate(p1, ..., p8): eight numbers, 0 for each argument that is missing or no number.
  virtual void evaluate(const std::array<double, 8>& values) = 0;
  // app.home(). The app may unload the module from inside this call.
  virtual void home() = 0;
  // app.elapsed(): the seconds the app has counted for the module, the time app.evaluate scores
  // it by. The count is the app's own and runs on whether the module plays or not; a host that
  // scores nothing counts none.
  virtual double elapsed() const { return 0; }
};

}  // namespace platform
