#include "platform/movie/number_entry.hpp"

#include <utility>

#include "platform/movie/movie_look.hpp"

namespace platform {

namespace {

// Where the next part of a fraction goes, until it is typed.
constexpr const char* kEmptyPart = "□";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool has(std::string_view text, char c) {
  return text.find(c) != std::string_view::npos;
}

}  // namespace

NumberEntry::NumberEntry(std::string name, Rect bounds) : TextField(std::move(name), bounds) {
  setHitEnabled(true);
  look().shape = Shape::RoundRect;
}

void NumberEntry::type(std::string typed) {
  typed_ = std::move(typed);
  std::string shown = persianNumber(typed_);
  if (!typed_.empty() && (typed_.back() == '/' || typed_.back() == ' ')) shown += kEmptyPart;
  setText(shown);
}

void NumberEntry::typeKey(std::string_view key) {
  std::string text = typed_;
  if (key == "key_del") {
    if (!text.empty()) text.pop_back();
    return type(std::move(text));
  }
  char c = key == "key_dot"     ? '.'
           : key == "key_slash" ? '/'
           : key == "key_whole" ? ' '
           : key == "key_minus" ? '-'
                                : 0;
  if (key.size() == 5 && key.starts_with("key_") && isDigit(key[4])) c = key[4];
  if (c == 0 || text.size() >= kMaxText) return;
  // Only what can still become a number: a minus only first; a bar, a decimal point or the end
  // of a whole part only after a digit; one bar, and a decimal point only in a plain number; a
  // whole part only ends once, and before any separator.
  const bool afterDigit = !text.empty() && isDigit(text.back());
  const bool plain = !has(text, '/') && !has(text, '.') && !has(text, ' ');
  if (c == '-' && !text.empty()) return;
  if (c == '/' && (!afterDigit || has(text, '/') || has(text, '.'))) return;
  if ((c == '.' || c == ' ') && (!afterDigit || !plain)) return;
  type(text + c);
}

bool NumberEntry::complete() const {
  if (typed_.empty()) return true;
  if (!isDigit(typed_.back())) return false;
  return !has(typed_, ' ') || has(typed_, '/');
}

}  // namespace platform
