#include "tests/picture/picture_files.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace g6test {

namespace {
struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
}  // namespace

void writePicture(const std::filesystem::path& file, PictureFormat format, int width, int height,
                  Rgba colour) {
  std::unique_ptr<SDL_Surface, SurfaceFree> surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  ASSERT_EQ(SDL_FillRect(surface.get(), nullptr,
                         SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a)),
            0);
  std::filesystem::create_directories(file.parent_path());
  int saved = format == PictureFormat::Jpeg  ? IMG_SaveJPG(surface.get(), file.c_str(), 95)
              : format == PictureFormat::Png ? IMG_SavePNG(surface.get(), file.c_str())
                                             : SDL_SaveBMP(surface.get(), file.c_str());
  ASSERT_EQ(saved, 0) << IMG_GetError();
}

bool pixelNear(const platform::Image& image, int x, int y, Rgba premultiplied, int tolerance) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
  std::uint32_t pixel = image.pixels.at(static_cast<std::size_t>(y) * image.width + x);
  auto near = [tolerance](std::uint32_t channel, int want) {
    return std::abs(static_cast<int>(channel & 0xff) - want) <= tolerance;
  };
  return near(pixel >> 24, premultiplied.a) && near(pixel >> 16, premultiplied.r) &&
         near(pixel >> 8, premultiplied.g) && near(pixel, premultiplied.b);
}

BlockedFile::BlockedFile(std::filesystem::path path, std::chrono::milliseconds deadline)
    : path_(std::move(path)) {
  std::filesystem::create_directories(path_.parent_path());
  EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
  watchdog_ = std::thread([this, deadline] {
    std::unique_lock lock(mutex_);
    if (stop_.wait_for(lock, deadline, [this] { return stopping_; })) return;
    lock.unlock();
    release();
  });
}

BlockedFile::~BlockedFile() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  watchdog_.join();
  release();
}

void BlockedFile::release() {
  {
    std::lock_guard lock(mutex_);
    if (released_) return;
    released_ = true;
  }
  // Opening the writing end without blocking succeeds only once a reader is in its open; the
  // close then ends the reader's read at once.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    if (errno != ENXIO) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

}  // namespace g6test
