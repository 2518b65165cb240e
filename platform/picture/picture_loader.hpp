#pragma once
// Asynchronous picture loading: a file is read and decoded (PNG or JPEG, with SDL2_image) on a
// thread of its own, and the result runs on the loop thread as its own event. A load counts as
// work in flight on the loop (workStarted) from its start until its result has been delivered
// or the load is dropped. The loop thread never waits for a decode: a dropped load runs on to
// its end on its own thread and its result is thrown away there.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/controls.hpp"
#include "platform/result.hpp"

namespace platform {

class EventLoop;

using Bytes = std::vector<std::uint8_t>;
using PictureResult = Result<std::shared_ptr<const Image>>;

struct PictureLimits {
  // The renderer's largest picture side: its pixel library refuses a picture wider or taller.
  static constexpr int kMaxSide = 32767;
  // 64 MiB of decoded pixels; a few kilobytes of PNG can otherwise decode to gigabytes.
  static constexpr std::uint64_t kMaxPixels = std::uint64_t{4096} * 4096;
};

// Decodes a whole picture file's bytes into premultiplied ARGB32 pixels. Blocking; any thread.
// The size is read from the picture's header first (picture_header.hpp): bytes that are no PNG
// or JPEG, or a picture past PictureLimits, are an error before anything is decoded.
PictureResult decodePicture(const Bytes& bytes);

class PictureLoad {
 public:
  // Reads `file` (an absolute path) and decodes it off the loop thread; `onDone` runs on the
  // loop thread exactly once with the picture or the reason it failed (a missing or unreadable
  // file, bytes that are no picture, a picture too large), unless the load is dropped first.
  // The load must be dropped before `loop` is destroyed.
  static std::unique_ptr<PictureLoad> start(EventLoop& loop, std::filesystem::path file,
                                            std::function<void(PictureResult)> onDone);
  // Dropping the load cancels its delivery: `onDone` never runs afterwards. Never waits for the
  // decoding thread, which finishes on its own and posts nothing once the load is dropped.
  // `onDone` may drop its own load.
  ~PictureLoad();
  PictureLoad(const PictureLoad&) = delete;
  PictureLoad& operator=(const PictureLoad&) = delete;

  // True once `onDone` has run.
  bool finished() const { return finished_; }

 private:
  struct Mailbox;
  PictureLoad(EventLoop& loop, std::function<void(PictureResult)> onDone);
  void deliver(PictureResult result);
  void settle();

  EventLoop& loop_;
  std::function<void(PictureResult)> onDone_;
  std::shared_ptr<Mailbox> mailbox_;
  bool counted_ = true;
  bool finished_ = false;
};

}  // namespace platform
