#include "platform/movie/number_entry.hpp"

#include <algorithm>
#include <utility>

#include "platform/movie/movie_look.hpp"

namespace platform {

namespace {

bool isSeparator(char c) {
  return c == '.' || c == '/';
}

}  // namespace

NumberEntry::NumberEntry(std::string name, Rect bounds) : TextField(std::move(name), bounds) {
  setHitEnabled(true);
  look().shape = Shape::RoundRect;
}

void NumberEntry::type(std::string typed) {
  typed_ = std::move(typed);
  setText(persianNumber(typed_));
}

void NumberEntry::typeKey(std::string_view key) {
  std::string text = typed_;
  if (key == "key_del") {
    if (!text.empty()) text.pop_back();
    return type(std::move(text));
  }
  char c = key == "key_dot" ? '.' : key == "key_slash" ? '/' : key == "key_minus" ? '-' : 0;
  if (key.size() == 5 && key.starts_with("key_") && key[4] >= '0' && key[4] <= '9') c = key[4];
  if (c == 0 || text.size() >= kMaxText) return;
  // Only what can still become a number: one separator, after a digit; a minus only first.
  if (c == '-' && !text.empty()) return;
  if (isSeparator(c) && (text.empty() || text.back() < '0' || text.back() > '9' ||
                         std::any_of(text.begin(), text.end(), isSeparator)))
    return;
  type(text + c);
}

}  // namespace platform
