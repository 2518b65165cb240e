#pragma once
// Limits the HTTP layer applies to every transfer, so that no answer from the network can
// exhaust memory.

#include <cstdint>

namespace platform {

struct NetworkSettings {
  // A body announced or received beyond this many bytes fails the transfer (kind Io) before
  // it is held.
  std::uint64_t maxBodyBytes = std::uint64_t{1} << 30;
};

}  // namespace platform
