#include "lessons/star_frame.hpp"

namespace grade6 {

int starframe(const std::optional<std::string>& score) {
  if (!score || score->size() != 1) return 1;
  const char digit = score->front();
  return digit >= '1' && digit <= '4' ? digit - '0' + 1 : 1;
}

}  // namespace grade6
