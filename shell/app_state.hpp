#pragma once
// The state that the application object holds for the whole run and that several of its
// subsystems share. Fields that one subsystem alone uses live on that subsystem.

#include <cmath>
#include <memory>
#include <string>

#include "platform/loop/event_loop.hpp"
#include "platform/storage/storage.hpp"

namespace platform {
class MovieLayer;
}

namespace grade6 {

struct AppState {
  // Out of line, where the movie layer is known: this header names it only to hold it.
  AppState();
  ~AppState();

  std::string backmenu;          // the player's back target
  int index = 0;                 // the planet the carousel moves to (0 to 8)
  double currentX = 0;           // left edge of the carousel's visible window
  double xmouse = std::nan("");  // pointer x at the last press on a planet
  // Storage locations, set by the initialisation step.
  std::string baseDir;
  std::string tizer;
  std::string tashvigh;
  std::string tashvighZip;
  std::string tizerZip;
  // Exercise timing: the repeating timer of 1000 ms, created by the initialisation step.
  std::unique_ptr<platform::Timer> myTimer;
  double timedone = 0;
  std::string myresult;
  // The player's module layer and the encouragement layer, created once, each with its byte
  // buffer; held here while they are off the display.
  std::unique_ptr<platform::MovieLayer> loader;
  platform::Bytes moduleBytes;
  std::unique_ptr<platform::MovieLayer> loadert;
  platform::Bytes encouragementBytes;
};

}  // namespace grade6
