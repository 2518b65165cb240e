#pragma once
// Progress of one transfer as its events have reported it so far, read on the loop thread.

#include <cstdint>

namespace platform {

struct TransferProgress {
  std::uint64_t loaded = 0;
  std::uint64_t total = 0;
};

}  // namespace platform
