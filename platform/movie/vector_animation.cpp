#include "platform/movie/vector_animation.hpp"

#include <rlottie.h>

#include <cmath>

#include "platform/movie/movie_document.hpp"

namespace platform {

VectorAnimation::VectorAnimation(std::unique_ptr<rlottie::Animation> animation, int frameCount,
                                 std::shared_ptr<Image> image)
    : animation_(std::move(animation)), frameCount_(frameCount), image_(std::move(image)) {}

VectorAnimation::~VectorAnimation() = default;

Result<std::unique_ptr<VectorAnimation>> VectorAnimation::create(const std::string& json,
                                                                 double width, double height) {
  // No cache: every load parses its own document, and nothing outlives the module.
  auto animation = rlottie::Animation::loadFromData(json, "module", "", false);
  if (!animation) return Error{"the animation cannot be played"};
  std::size_t frames = animation->totalFrame();
  if (frames == 0) return Error{"the animation has no frames"};
  if (frames > static_cast<std::size_t>(MovieDocument::kMaxFrames))
    return Error{"the animation has too many frames"};

  auto image = std::make_shared<Image>();
  image->width = static_cast<int>(std::ceil(width));
  image->height = static_cast<int>(std::ceil(height));
  image->pixels.assign(static_cast<std::size_t>(image->width) * image->height, 0);
  return std::unique_ptr<VectorAnimation>(
      new VectorAnimation(std::move(animation), static_cast<int>(frames), std::move(image)));
}

void VectorAnimation::render(int frame) {
  rlottie::Surface surface(image_->pixels.data(), image_->width, image_->height,
                           static_cast<std::size_t>(image_->width) * 4);
  animation_->renderSync(static_cast<std::size_t>(frame - 1), surface);
}

}  // namespace platform
