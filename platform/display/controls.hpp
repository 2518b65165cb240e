#pragma once
// The leaf controls of the display tree. They are small on purpose: state that the renderer
// draws and that entry actions set. Setting a state never notifies anybody.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display_object.hpp"
#include "platform/transfer_progress.hpp"

namespace platform {

class Button : public DisplayObject {
 public:
  Button(std::string name, Rect bounds, std::string caption)
      : DisplayObject(std::move(name), Kind::Button) {
    setBounds(bounds);
    look().shape = Shape::RoundRect;
    look().caption = std::move(caption);
  }
};

class TextField : public DisplayObject {
 public:
  TextField(std::string name, Rect bounds, std::string text = {})
      : DisplayObject(std::move(name), Kind::TextField), text_(std::move(text)) {
    setBounds(bounds);
    setHitEnabled(false);
  }
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

// A bar that shows a fraction, either set directly or read from the transfer it is bound to.
class ProgressBar : public DisplayObject {
 public:
  ProgressBar(std::string name, Rect bounds) : DisplayObject(std::move(name), Kind::ProgressBar) {
    setBounds(bounds);
  }
  void bind(std::shared_ptr<const TransferProgress> source) { source_ = std::move(source); }
  void unbind() { source_.reset(); }
  bool bound() const { return source_ != nullptr; }
  void setFraction(double fraction) { fraction_ = fraction; }
  // 0 to 1; a bound transfer with an unknown total counts as 0.
  double fraction() const {
    if (!source_) return fraction_;
    return source_->total ? static_cast<double>(source_->loaded) / source_->total : 0.0;
  }

 private:
  std::shared_ptr<const TransferProgress> source_;
  double fraction_ = 0;
};

// A clip with a fixed number of display states, numbered from 1 (a star display has 5, a toggle
// or a report mark 2). Each state may have its own caption and fill.
class Clip : public DisplayObject {
 public:
  struct StateLook {
    std::string caption;
    Color fill{};
  };
  Clip(std::string name, Rect bounds, std::vector<StateLook> states)
      : DisplayObject(std::move(name), Kind::Clip), states_(std::move(states)) {
    setBounds(bounds);
    look().shape = Shape::RoundRect;
  }
  int stateCount() const { return static_cast<int>(states_.size()); }
  int state() const { return state_; }
  // Out-of-range states are clamped: a clip always shows one of its states.
  void setState(int state) {
    state_ = state < 1 ? 1 : (state > stateCount() ? stateCount() : state);
  }
  const StateLook& currentLook() const { return states_.at(state_ - 1); }

 private:
  std::vector<StateLook> states_;
  int state_ = 1;
};

// Decoded pixels, premultiplied ARGB32 rows without padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class Picture : public DisplayObject {
 public:
  Picture(std::string name, std::shared_ptr<const Image> image)
      : DisplayObject(std::move(name), Kind::Picture), image_(std::move(image)) {
    if (image_)
      setBounds({0, 0, static_cast<double>(image_->width), static_cast<double>(image_->height)});
  }
  const std::shared_ptr<const Image>& image() const { return image_; }
  // Another image in place, its box set to the new one's size.
  void setImage(std::shared_ptr<const Image> image) {
    image_ = std::move(image);
    if (image_)
      setBounds({0, 0, static_cast<double>(image_->width), static_cast<double>(image_->height)});
  }

 private:
  std::shared_ptr<const Image> image_;
};

}  // namespace platform
