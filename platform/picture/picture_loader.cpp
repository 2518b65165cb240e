#include "platform/picture/picture_loader.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/loop/event_loop.hpp"
#include "platform/picture/picture_header.hpp"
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

Status withinLimits(const PictureHeader& header) {
  auto size = std::to_string(header.width) + "x" + std::to_string(header.height);
  if (header.width > PictureLimits::kMaxSide || header.height > PictureLimits::kMaxSide)
    return Error{"picture: " + size + " has a side past " +
                 std::to_string(PictureLimits::kMaxSide)};
  if (header.pixels() > PictureLimits::kMaxPixels)
    return Error{"picture: " + size + " is more than " + std::to_string(PictureLimits::kMaxPixels) +
                 " pixels"};
  return {};
}

PictureResult loadFile(const std::filesystem::path& file) {
  auto bytes = readWholeFile(file);
  if (!bytes) return Error{bytes.error()};
  return decodePicture(*bytes);
}

}  // namespace

PictureResult decodePicture(const Bytes& bytes) {
  if (bytes.empty()) return Error{"picture: no bytes"};
  auto header = readPictureHeader(bytes);
  if (!header) return Error{"picture: " + header.error()};
  if (Status fits = withinLimits(*header); !fits) return Error{fits.error()};

  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!stream) return sdlError("picture");
  // The decoder of the format whose header was read, and no other.
  SurfacePtr decoded(header->format == PictureFormat::Png ? IMG_LoadPNG_RW(stream)
                                                          : IMG_LoadJPG_RW(stream));
  SDL_RWclose(stream);
  if (!decoded) return sdlError("picture");
  if (decoded->w != header->width || decoded->h != header->height)
    return Error{"picture: decoded at another size than its header gives"};
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  decoded.reset();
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

// The one thing the loop side and the decoding thread share. Dropping the load closes it; the
// thread posts its result only while it is open, under the lock, so nothing is posted once the
// load is gone (and with it, by contract, possibly the loop).
struct PictureLoad::Mailbox {
  Mailbox(EventLoop& loop, PictureLoad& owner) : loop(&loop), owner(&owner) {}
  std::mutex mutex;
  EventLoop* loop;  // null once closed
  // Loop thread only: the load that takes the result, null once dropped.
  PictureLoad* owner;
};

std::unique_ptr<PictureLoad> PictureLoad::start(EventLoop& loop, std::filesystem::path file,
                                                std::function<void(PictureResult)> onDone) {
  std::unique_ptr<PictureLoad> load(new PictureLoad(loop, std::move(onDone)));
  loop.workStarted();
  // Detached: the thread holds only the mailbox and its own result, so it may outlive the load.
  std::thread([mailbox = load->mailbox_, file = std::move(file)] {
    PictureResult result = loadFile(file);
    // SDL keeps its error text per thread; a thread it did not make must free it.
    SDL_TLSCleanup();
    std::lock_guard lock(mailbox->mutex);
    if (!mailbox->loop) return;
    mailbox->loop->post([mailbox, result = std::move(result)]() mutable {
      if (PictureLoad* owner = mailbox->owner) owner->deliver(std::move(result));
    });
  }).detach();
  return load;
}

PictureLoad::PictureLoad(EventLoop& loop, std::function<void(PictureResult)> onDone)
    : loop_(loop), onDone_(std::move(onDone)), mailbox_(std::make_shared<Mailbox>(loop, *this)) {}

PictureLoad::~PictureLoad() {
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->loop = nullptr;
  }
  mailbox_->owner = nullptr;
  settle();
}

void PictureLoad::deliver(PictureResult result) {
  settle();
  mailbox_->owner = nullptr;
  finished_ = true;
  auto onDone = std::move(onDone_);
  onDone(std::move(result));  // may drop this load
}

void PictureLoad::settle() {
  if (!counted_) return;
  counted_ = false;
  loop_.workFinished();
}

}  // namespace platform
