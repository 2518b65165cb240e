/*
 * Drives one SDL window from the loop's frame ticks. A tick empties SDL's queue into posted loop
 * events, then posts the drawing of the stage into a spare surface, which is compared with the
 * surface last drawn. Only a changed pixel or a stale window leads to an upload to the texture and
 * a present. Creation builds the subsystem, window, renderer, texture and surfaces in that order
 * and returns an error at the first one that fails, with Handles undoing what was already made.
 */
#include "platform/desktop/desktop_window.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "platform/desktop/sdl_input.hpp"
#include "platform/render/renderer.hpp"

namespace platform {

namespace {

// The last of SDL in use takes the rest of it down too (its session bus connection).
struct VideoSubsystem {
  VideoSubsystem() = default;
  ~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  // A copy would quit the subsystem a second time for a single init.
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

constexpr std::uint32_t kBars = 0x000000;

Error sdlError(const std::string& what) {
  return Error{what + ": " + SDL_GetError()};
}

// Sizes and strides are compared first, so that memcmp reads the same length from both surfaces.
// Whole rows count, any padding included.
bool samePixels(const Surface& a, const Surface& b) {
  return a.width() == b.width() && a.height() == b.height() && a.stride() == b.stride() &&
         std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.stride()) * a.height()) == 0;
}

// The stage at one pixel per unit, made smaller where the screen is smaller.
void initialSize(int stageWidth, int stageHeight, int& width, int& height) {
  // The stage's own size stands when SDL cannot tell the usable area of display 0.
  width = stageWidth;
  height = stageHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  // One factor for both sides keeps the aspect ratio, and the 1.0 keeps the window from starting
  // larger than the stage. An 800 by 600 stage with 1280 by 600 usable gives min(1, 1.44, 0.9) =
  // 0.9, so 720 by 540.
  double scale = std::min({1.0, 0.9 * usable.w / stageWidth, 0.9 * usable.h / stageHeight});
  width = static_cast<int>(std::lround(stageWidth * scale));
  height = static_cast<int>(std::lround(stageHeight * scale));
}

// SDL falls back to drivers that draw into memory when it finds no display; they only count
// when asked for by name.
bool drawsOnNoScreen(const char* driver) {
  if (!driver) return true;
  std::string name = driver;
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // True means the driver was a fallback. "dummy" passes when SDL_VIDEODRIVER is exactly "dummy",
  // but not when the variable is unset or holds a list such as "x11,dummy".
  return !asked || name != asked;
}

}  // namespace

// Declared in the order they must go: the texture before its renderer, the renderer before its
// window, the window before the video subsystem.
struct DesktopWindow::Handles {
  VideoSubsystem video;
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;
  Renderer drawing;
  SdlInput input;
  Handles(EventLoop& loop, Stage& stage) : input(loop, stage) {}
};

Result<std::unique_ptr<DesktopWindow>> DesktopWindow::create(EventLoop& loop, Stage& stage,
                                                             const std::string& title) {
  // Without a Wayland display named, probing for one only prints a complaint of its own.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return sdlError("video");
  // Made only after the init has succeeded, because its VideoSubsystem quits what was initialised.
  // From here on an early return releases everything through it.
  auto handles = std::make_unique<Handles>(loop, stage);
  if (const char* driver = SDL_GetCurrentVideoDriver(); drawsOnNoScreen(driver))
    return Error{std::string("video: SDL found no display, only its \"") + (driver ? driver : "") +
                 "\" driver"};
  // Rounded up so that a fractional edge still gets a pixel: a width of 550.5 gives 551. The
  // texture and both surfaces share this size, which drawFrame() relies on when it uploads a whole
  // surface.
  const int stageWidth = static_cast<int>(std::ceil(stage.width()));
  const int stageHeight = static_cast<int>(std::ceil(stage.height()));
  int width = 0, height = 0;
  initialSize(stageWidth, stageHeight, width, height);
  handles->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width, height,
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!handles->window) return sdlError("window");
  SDL_SetWindowMinimumSize(handles->window.get(), stageWidth / 4, stageHeight / 4);
  // With -1 SDL picks the first rendering driver that fits; software rendering is tried only when
  // that fails.
  handles->renderer.reset(SDL_CreateRenderer(handles->window.get(), -1, 0));
  if (!handles->renderer)
    handles->renderer.reset(SDL_CreateRenderer(handles->window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!handles->renderer) return sdlError("renderer");
  // SDL reads this hint when a texture is created, so it has to be set before the next call to
  // smooth the scaled stage.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  handles->texture.reset(SDL_CreateTexture(handles->renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, stageWidth, stageHeight));
  if (!handles->texture) return sdlError("texture");
  auto shown = Surface::create(stageWidth, stageHeight);
  if (!shown) return Error{shown.error()};
  auto next = Surface::create(stageWidth, stageHeight);
  if (!next) return Error{next.error()};
  return std::unique_ptr<DesktopWindow>(new DesktopWindow(
      loop, stage, std::move(handles), std::move(shown.value()), std::move(next.value())));
}

DesktopWindow::DesktopWindow(EventLoop& loop, Stage& stage, std::unique_ptr<Handles> handles,
                             std::unique_ptr<Surface> shown, std::unique_ptr<Surface> next)
    : loop_(loop),
      stage_(stage),
      handles_(std::move(handles)),
      shown_(std::move(shown)),
      next_(std::move(next)) {
  // The handler captures this, so the destructor has to disconnect it under the same name.
  loop_.frameTicked().connect("desktopWindow", [this] { takeEvents(); });
}

DesktopWindow::~DesktopWindow() {
  loop_.frameTicked().disconnect("desktopWindow");
}

// Measured in window units, as mouse events are. show() fits its own box in output pixels, which
// can be more numerous on a high-density display.
Letterbox DesktopWindow::letterbox() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(handles_->window.get(), &w, &h);
  return Letterbox::fit(stage_.width(), stage_.height(), w, h);
}

// Each window event is an event of the loop of its own, and the frame is drawn after them and
// after the other handlers of this tick, so that it shows what they did.
void DesktopWindow::takeEvents() {
  // Posted events can outlive the window. Each checks this weak pointer before it touches a
  // member, as disconnecting from the tick does not take back what is already posted.
  std::weak_ptr<int> alive = alive_;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT) stale_ = true;
    // The event is captured by value because the next poll overwrites the local one.
    loop_.post([this, alive, event] {
      if (alive.expired()) return;
      // The size is read when the event runs, not when it was polled.
      int w = 0, h = 0;
      SDL_GetWindowSize(handles_->window.get(), &w, &h);
      handles_->input.handle(event, w, h);
    });
  }
  loop_.post([this, alive] {
    if (!alive.expired()) drawFrame();
  });
}

void DesktopWindow::drawFrame() {
  // When draw() returns false, the last good frame stays in shown_ and stale_ keeps its value for
  // a later tick.
  if (handles_->drawing.draw(stage_, *next_)) {
    // Compared before the swap, while shown_ still holds the previous frame. Swapping reuses the
    // two surfaces in turn, without allocating or copying.
    bool changed = !samePixels(*next_, *shown_);
    std::swap(shown_, next_);
    // A stale window is presented even with equal pixels, since a resize moves the letterbox.
    // stale_ starts true, so the first frame drawn is always presented.
    if (changed || stale_) {
      SDL_UpdateTexture(handles_->texture.get(), nullptr, shown_->data(), shown_->stride());
      show();
      SDL_RenderPresent(handles_->renderer.get());
      ++framesShown_;
      stale_ = false;
    }
  }
  // Runs last, so the hook sees framesShown() already counting this frame.
  if (frameDone_) frameDone_();
}

// Puts the texture in its letterbox on the back buffer.
void DesktopWindow::show() {
  SDL_Renderer* renderer = handles_->renderer.get();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  Letterbox box = Letterbox::fit(stage_.width(), stage_.height(), w, h);
  SDL_SetRenderDrawColor(renderer, (kBars >> 16) & 0xff, (kBars >> 8) & 0xff, kBars & 0xff, 0xff);
  // Clears the whole output, as the copy below covers only the letterbox and the bars would
  // otherwise keep undefined pixels.
  SDL_RenderClear(renderer);
  SDL_Rect dest{static_cast<int>(std::lround(box.area.x)),
                static_cast<int>(std::lround(box.area.y)),
                static_cast<int>(std::lround(box.area.width)),
                static_cast<int>(std::lround(box.area.height))};
  SDL_RenderCopy(renderer, handles_->texture.get(), nullptr, &dest);
}

Status DesktopWindow::writePng(const std::filesystem::path& file) {
  SDL_Renderer* renderer = handles_->renderer.get();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels(
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!pixels) return sdlError("a surface for the window's pixels");
  // The back buffer is not kept after a present, so the texture is drawn again and read before the
  // next present.
  show();
  int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                  pixels->pitch);
  // Presented whether or not the read worked; framesShown_ does not count it.
  SDL_RenderPresent(renderer);
  if (read != 0) return sdlError("reading the window's pixels");
  if (IMG_SavePNG(pixels.get(), file.c_str()) != 0) return sdlError("writing " + file.string());
  return {};
}

}  // namespace platform
