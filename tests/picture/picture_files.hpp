#pragma once
// Pictures for tests, written with SDL2_image, a look at decoded pixels, and a picture file
// whose read never ends until the test lets it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/display/controls.hpp"

namespace g6test {

struct Rgba {
  int r, g, b, a = 255;
};

enum class PictureFormat { Jpeg, Png, Bmp };

// Writes a `width` x `height` picture of one colour, creating missing folders; a JPEG drops
// the alpha. Fails the calling test when it cannot.
void writePicture(const std::filesystem::path& file, PictureFormat format, int width, int height,
                  Rgba colour);

// Whether a premultiplied ARGB32 pixel of `image` at (x, y) is `premultiplied` within
// `tolerance` per channel (JPEG is lossy).
bool pixelNear(const platform::Image& image, int x, int y, Rgba premultiplied, int tolerance = 3);

// A named pipe where a picture file goes: a load of it waits in its read, as a decode that
// takes long would, until release() (the read then ends with no bytes, so the load fails). A
// watchdog releases it after `deadline`, so that code which waits for such a load makes its
// test fail slowly instead of hanging it; the destructor releases it too.
class BlockedFile {
 public:
  BlockedFile(std::filesystem::path path, std::chrono::milliseconds deadline);
  ~BlockedFile();
  BlockedFile(const BlockedFile&) = delete;
  BlockedFile& operator=(const BlockedFile&) = delete;

  // Lets a reader that is in the read go on; waits (up to seconds) for one to get there.
  void release();

 private:
  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  bool released_ = false;
  std::thread watchdog_;
};

// The threads of this process now.
int threadCount();

}  // namespace g6test
