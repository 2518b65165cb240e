#pragma once
// Asynchronous picture loading: a file is read and decoded (JPEG, PNG and the other formats
// SDL2_image knows) on a thread of its own, and the result runs on the loop thread as its own
// event. A load counts as work in flight on the loop (workStarted) from its start until its
// result has been delivered or the load is dropped.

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

// Decodes a whole picture file's bytes into premultiplied ARGB32 pixels. Blocking; any thread.
// Bytes that are no picture SDL2_image can read are an error.
PictureResult decodePicture(const Bytes& bytes);

class PictureLoad {
 public:
  // Reads `file` (an absolute path) and decodes it off the loop thread; `onDone` runs on the
  // loop thread exactly once with the picture or the reason it failed (a missing or unreadable
  // file, bytes that are no picture), unless the load is dropped first.
  static std::unique_ptr<PictureLoad> start(EventLoop& loop, std::filesystem::path file,
                                            std::function<void(PictureResult)> onDone);
  // Dropping the load cancels its delivery: `onDone` never runs afterwards. Waits for a decode
  // in progress to end (its result is thrown away). `onDone` may drop its own load.
  ~PictureLoad();
  PictureLoad(const PictureLoad&) = delete;
  PictureLoad& operator=(const PictureLoad&) = delete;

  // True once `onDone` has run.
  bool finished() const;

 private:
  struct State;
  class Worker;
  PictureLoad(std::shared_ptr<State> state, std::unique_ptr<Worker> worker);

  std::shared_ptr<State> state_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform
