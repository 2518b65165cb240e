#pragma once
// Draws a Stage's display tree into pixels: the same drawing for the desktop window's frames and
// for the headless driver's screenshots. Objects are drawn bottom to top, each under its own
// position and scale; a container's window shifts its children by the window's origin and clips
// them to its size. Hidden objects are skipped together with everything under them. The button
// held down (Stage::pressedButton) is drawn darker, so a press shows where it lands. A renderer
// keeps the layouts of the captions it drew for the frames after (see TextLayouts), so it is
// made once and kept by whoever draws frames; it is not shared between threads. So does it keep
// the coverage of the round shapes it drew (see ShapeMasks).

#include <filesystem>
#include <memory>

#include "platform/display/stage.hpp"
#include "platform/render/band_workers.hpp"
#include "platform/render/font_map.hpp"
#include "platform/render/scaled_picture.hpp"
#include "platform/render/shape_masks.hpp"
#include "platform/render/surface.hpp"
#include "platform/render/text_layouts.hpp"

namespace platform {

class Painter;

class Renderer {
 public:
  static constexpr Color kDefaultBackground = Color::rgb(0xffffff);

  // How a picture under a scale is drawn; both give the same pixels.
  enum class ScaledPictures { InBands, InOneGo };

  // `bandThreads`: the threads that share a scaled picture's bands with the caller's.
  explicit Renderer(Color background = kDefaultBackground, TextLayouts::Limits limits = {},
                    ScaledPictures pictures = ScaledPictures::InBands,
                    ShapeMasks::Limits shapes = {}, int bandThreads = BandWorkers::defaultThreads())
      : background_(background),
        layouts_(fonts_, limits),
        pictures_(pictures),
        workers_(bandThreads),
        shapes_(shapes) {}

  // A new surface of the stage's size (rounded up to whole pixels) with the tree drawn on it.
  Result<std::unique_ptr<Surface>> render(const Stage& stage) const;
  // Draws the tree onto `target` from its top-left corner, background first.
  Status draw(const Stage& stage, Surface& target) const;

  const TextLayouts& textLayouts() const { return layouts_; }
  const ScaledPictureCache& scaledPicture() const { return scaledPicture_; }
  const ShapeMasks& shapeMasks() const { return shapes_; }

 private:
  void drawObject(Painter& painter, const Stage& stage, const DisplayObject& object,
                  const DisplayObject* pressed) const;
  void drawOwn(Painter& painter, const Stage& stage, const DisplayObject& object,
               bool pressed) const;

  Color background_;
  FontMap fonts_;
  // Drawing leaves the stage as it was; only what it keeps for later frames changes.
  mutable TextLayouts layouts_;
  ScaledPictures pictures_;
  mutable BandWorkers workers_;
  mutable ScaledPictureCache scaledPicture_;
  mutable ShapeMasks shapes_;
};

// Renders the stage with the default background and writes it to `file` as a PNG.
Status writePng(const Stage& stage, const std::filesystem::path& file);

}  // namespace platform
