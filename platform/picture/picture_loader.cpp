#include "platform/picture/picture_loader.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/loop/event_loop.hpp"
#include "platform/storage/storage.hpp"

namespace platform {

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

Error sdlError(const char* what) {
  return Error{std::string(what) + ": " + SDL_GetError()};
}

PictureResult loadFile(const std::filesystem::path& file) {
  auto bytes = readWholeFile(file);
  if (!bytes) return Error{bytes.error()};
  return decodePicture(*bytes);
}

}  // namespace

PictureResult decodePicture(const Bytes& bytes) {
  if (bytes.empty()) return Error{"picture: no bytes"};
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) return sdlError("picture");
  SurfacePtr decoded(IMG_Load_RW(stream, /*freesrc=*/1));
  if (!decoded) return sdlError("picture");
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return sdlError("picture");

  auto image = std::make_shared<Image>();
  image->width = argb->w;
  image->height = argb->h;
  image->pixels.resize(static_cast<std::size_t>(argb->w) * argb->h);
  // The renderer draws premultiplied pixels; rows without padding.
  if (SDL_PremultiplyAlpha(argb->w, argb->h, SDL_PIXELFORMAT_ARGB8888, argb->pixels, argb->pitch,
                           SDL_PIXELFORMAT_ARGB8888, image->pixels.data(), argb->w * 4) != 0)
    return sdlError("picture");
  return std::shared_ptr<const Image>(std::move(image));
}

// Loop thread only: nothing here is touched by the decoding thread.
struct PictureLoad::State {
  explicit State(EventLoop& loop, std::function<void(PictureResult)> onDone)
      : loop(loop), onDone(std::move(onDone)) {}

  // Ends the load's count as work in flight, once.
  void settle() {
    if (!counted) return;
    counted = false;
    loop.workFinished();
  }

  EventLoop& loop;
  std::function<void(PictureResult)> onDone;
  bool counted = true;
  bool cancelled = false;
  bool finished = false;
};

// The decoding thread; joined when the load is dropped.
class PictureLoad::Worker {
 public:
  Worker(EventLoop& loop, std::filesystem::path file, std::shared_ptr<State> state)
      : thread_([&loop, file = std::move(file), state = std::move(state)]() mutable {
          PictureResult result = loadFile(file);
          // SDL keeps its error text per thread; a thread it did not make must free it.
          SDL_TLSCleanup();
          loop.post([state = std::move(state), result = std::move(result)]() mutable {
            state->settle();
            if (state->cancelled) return;
            state->finished = true;
            auto onDone = std::move(state->onDone);
            onDone(std::move(result));
          });
        }) {}
  ~Worker() { thread_.join(); }

 private:
  std::thread thread_;
};

std::unique_ptr<PictureLoad> PictureLoad::start(EventLoop& loop, std::filesystem::path file,
                                                std::function<void(PictureResult)> onDone) {
  auto state = std::make_shared<State>(loop, std::move(onDone));
  loop.workStarted();
  auto worker = std::make_unique<Worker>(loop, std::move(file), state);
  return std::unique_ptr<PictureLoad>(new PictureLoad(std::move(state), std::move(worker)));
}

PictureLoad::PictureLoad(std::shared_ptr<State> state, std::unique_ptr<Worker> worker)
    : state_(std::move(state)), worker_(std::move(worker)) {}

PictureLoad::~PictureLoad() {
  state_->cancelled = true;
  worker_.reset();
  state_->settle();
}

bool PictureLoad::finished() const {
  return state_->finished;
}

}  // namespace platform
