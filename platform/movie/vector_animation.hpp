#pragma once
// A module's Lottie animation and the pixels of its current frame. The animation object and the
// pixel buffer are made once per load; every frame is drawn into the same buffer, which a
// Picture of the display tree shows.

#include <memory>
#include <string>

#include "platform/display/controls.hpp"
#include "platform/result.hpp"

namespace rlottie {
class Animation;
}

namespace platform {

class VectorAnimation {
 public:
  // Fails when `json` is not an animation the vector library can play, or has no frames.
  // The buffer is `width` x `height` pixels (rounded up); the animation is fitted into it.
  static Result<std::unique_ptr<VectorAnimation>> create(const std::string& json, double width,
                                                         double height);
  ~VectorAnimation();
  VectorAnimation(const VectorAnimation&) = delete;
  VectorAnimation& operator=(const VectorAnimation&) = delete;

  int frameCount() const { return frameCount_; }
  // Draws `frame` (1 to frameCount()) into the buffer, replacing what it held.
  void render(int frame);
  // The buffer; it stays valid (and is drawn into) for as long as anybody holds it.
  std::shared_ptr<const Image> image() const { return image_; }

 private:
  VectorAnimation(std::unique_ptr<rlottie::Animation> animation, int frameCount,
                  std::shared_ptr<Image> image);

  std::unique_ptr<rlottie::Animation> animation_;
  int frameCount_;
  std::shared_ptr<Image> image_;
};

}  // namespace platform
