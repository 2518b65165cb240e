#pragma once
// The real window: a resizable SDL window that shows the stage scaled to fit, letterboxed. On
// every frame tick it takes the window's waiting events, each as an event of the loop of its
// own (see SdlInput), then draws the stage and shows the frame if any pixel changed.
//
// The stage is drawn at its own size (one pixel per stage unit) and scaled to the window when
// shown: the drawing costs the same in any window, and the frame is the one the headless
// driver's screenshots show.
//
// Lives on the loop's thread, the one that made it; one window per run.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/letterbox.hpp"
#include "platform/display/stage.hpp"
#include "platform/render/surface.hpp"
#include "platform/result.hpp"

namespace platform {

class DesktopWindow {
 public:
  // Fails when there is no display to open a window on, saying why.
  static Result<std::unique_ptr<DesktopWindow>> create(EventLoop& loop, Stage& stage,
                                                       const std::string& title);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Runs after each frame tick's events and frame, whether the frame was shown or not.
  void setFrameDone(std::function<void()> hook) { frameDone_ = std::move(hook); }
  // The stage's place in the window, in the units of the window's mouse events.
  Letterbox letterbox() const;
  // Frames put on the screen so far.
  int framesShown() const { return framesShown_; }
  // Shows the last frame drawn again and writes the window's pixels, bars included, to a PNG.
  Status writePng(const std::filesystem::path& file);

 private:
  struct Handles;
  DesktopWindow(EventLoop& loop, Stage& stage, std::unique_ptr<Handles> handles,
                std::unique_ptr<Surface> shown, std::unique_ptr<Surface> next);
  void takeEvents();
  void drawFrame();
  void show();

  EventLoop& loop_;
  Stage& stage_;
  std::unique_ptr<Handles> handles_;
  std::unique_ptr<Surface> shown_, next_;
  std::function<void()> frameDone_;
  bool stale_ = true;  // the window's pixels need the frame again (new, exposed, resized)
  int framesShown_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform
