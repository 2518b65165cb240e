#include "platform/render/renderer.hpp"

#include <cmath>
#include <string>

#include "platform/render/painter.hpp"
#include "platform/render/shown_look.hpp"

namespace platform {

namespace {

constexpr Color kTrack = Color::rgb(0xc8c8c8);
constexpr Color kDefaultBar = Color::rgb(0x3a78c8);
// Cairo's largest image side.
constexpr double kMaxSide = 32767;
// A pressed button: its fill this much darker, or this shade over a button without a fill.
constexpr double kPressedShade = 0.72;
constexpr Color kPressedOverlay{0x50000000};

Color darker(Color c) {
  auto part = [](std::uint32_t v) { return static_cast<std::uint32_t>(v * kPressedShade); };
  return Color{(c.argb & 0xff000000u) | part((c.argb >> 16) & 0xff) << 16 |
               part((c.argb >> 8) & 0xff) << 8 | part(c.argb & 0xff)};
}

bool drawableScale(double s) {
  return std::isfinite(s) && s != 0;
}

class Saved {
 public:
  explicit Saved(Painter& painter) : painter_(painter) { painter_.save(); }
  ~Saved() { painter_.restore(); }
  Saved(const Saved&) = delete;
  Saved& operator=(const Saved&) = delete;

 private:
  Painter& painter_;
};

void drawProgress(Painter& painter, const ProgressBar& bar) {
  const Look& look = bar.look();
  Shape shape = look.shape == Shape::None ? Shape::Rect : look.shape;
  painter.fill(shape, bar.bounds(), kTrack);
  painter.fillPart(shape, bar.bounds(), bar.fraction(),
                   look.fill.transparent() ? kDefaultBar : look.fill);
  painter.stroke(shape, bar.bounds(), look.stroke, look.strokeWidth);
}

}  // namespace

Result<std::unique_ptr<Surface>> Renderer::render(const Stage& stage) const {
  double w = std::ceil(stage.width()), h = std::ceil(stage.height());
  if (!(w >= 0 && w <= kMaxSide && h >= 0 && h <= kMaxSide))
    return Error{"cannot draw a stage of " + std::to_string(stage.width()) + "x" +
                 std::to_string(stage.height())};
  auto surface = Surface::create(static_cast<int>(w), static_cast<int>(h));
  if (!surface) return surface;
  if (Status drawn = draw(stage, *surface.value()); !drawn) return Error{drawn.error()};
  return surface;
}

Status Renderer::draw(const Stage& stage, Surface& target) const {
  const bool inBands = pictures_ == ScaledPictures::InBands;
  Painter painter(target, layouts_, inBands ? &workers_ : nullptr,
                  inBands ? &scaledPicture_ : nullptr, &shapes_);
  painter.clear(background_);
  drawObject(painter, stage, stage.root(), stage.pressedButton());
  return painter.finish();
}

void Renderer::drawObject(Painter& painter, const Stage& stage, const DisplayObject& object,
                          const DisplayObject* pressed) const {
  // A zero scale would make the transform singular and spoil the rest of the frame.
  if (!object.visible() || !drawableScale(object.scaleX()) || !drawableScale(object.scaleY()))
    return;
  Saved saved(painter);
  painter.translate(object.x(), object.y());
  painter.scale(object.scaleX(), object.scaleY());
  drawOwn(painter, stage, object, &object == pressed);

  auto* container = dynamic_cast<const Container*>(&object);
  if (!container) return;
  if (const auto& window = container->window()) {
    painter.clip({0, 0, window->width, window->height});
    painter.translate(-window->x, -window->y);
  }
  for (const auto& child : container->children()) drawObject(painter, stage, *child, pressed);
}

void Renderer::drawOwn(Painter& painter, const Stage& stage, const DisplayObject& object,
                       bool pressed) const {
  const Look& look = object.look();
  const Rect& box = object.bounds();

  if (auto* bar = dynamic_cast<const ProgressBar*>(&object)) {
    drawProgress(painter, *bar);
    painter.text(stage.textShown(look.caption), box, look.fontSize, look.textColor);
    return;
  }

  const auto [fill, caption] = shownLook(object);

  painter.fill(look.shape, box, pressed ? darker(fill) : fill);
  if (auto* picture = dynamic_cast<const Picture*>(&object); picture && picture->image())
    painter.image(*picture->image(), {box.x, box.y});
  if (pressed && (fill.transparent() || look.shape == Shape::None))
    painter.fill(look.shape == Shape::None ? Shape::RoundRect : look.shape, box, kPressedOverlay);
  painter.stroke(look.shape, box, look.stroke, look.strokeWidth);
  painter.text(stage.textShown(*caption), box, look.fontSize, look.textColor);
}

Status writePng(const Stage& stage, const std::filesystem::path& file) {
  auto surface = Renderer().render(stage);
  if (!surface) return Error{surface.error()};
  return surface.value()->writePng(file);
}

}  // namespace platform
