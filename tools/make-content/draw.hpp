#pragma once
// A small generator of the content maker's own, so that what it writes does not hang on a
// library's choices: the same seed draws the same numbers on every machine.

#include <cstdint>

namespace grade6::tools {

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {
    // The first outputs of xorshift follow the seed's bits closely; a few rounds mix them.
    for (int i = 0; i < 8; ++i) next();
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  // from to to, both included.
  int between(int from, int to) { return from + below(to - from + 1); }

 private:
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::uint32_t state_;
};

}  // namespace grade6::tools
