#pragma once
// The anchor the frame benchmarks are measured against: a clear and a copy of a surface of the
// stage's size, the least any frame of the window costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/surface.hpp"

namespace g6bench {

// Seconds per clear-and-copy of a surface the size of `surface`.
inline double anchorSeconds(const platform::Surface& surface) {
  const std::size_t bytes = static_cast<std::size_t>(surface.stride()) * surface.height();
  std::vector<std::uint8_t> target(bytes), scratch(bytes);
  constexpr int kRounds = 200;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::memset(scratch.data(), 0xff, bytes);
    std::memcpy(target.data(), surface.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::DoNotOptimize(scratch.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

}  // namespace g6bench
