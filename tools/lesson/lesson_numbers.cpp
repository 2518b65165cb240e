#include "tools/lesson/lesson_numbers.hpp"

#include <charconv>
#include <cstdlib>

namespace grade6::lesson {

namespace {

constexpr std::size_t kKeypadLength = 12;

bool allDigits(std::string_view text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

long toLong(std::string_view digits) {
  long value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

std::string asciiDigits(std::string_view text) {
  // Persian digits are U+06F0 to U+06F9 (DB B0 to DB B9), Arabic-Indic ones U+0660 to U+0669
  // (D9 A0 to D9 A9); the Persian decimal point U+066B (D9 AB); the minus sign U+2212.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == 0xDB && next >= 0xB0 && next <= 0xB9) {
      out += static_cast<char>('0' + next - 0xB0);
      ++i;
    } else if (c == 0xD9 && next >= 0xA0 && next <= 0xA9) {
      out += static_cast<char>('0' + next - 0xA0);
      ++i;
    } else if (c == 0xD9 && next == 0xAB) {
      out += '.';
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x88\x92") {
      out += '-';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<long> wholeNumber(std::string_view text) {
  const std::string ascii = asciiDigits(text);
  std::string_view t = ascii;
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  if (!allDigits(t)) return std::nullopt;
  return negative ? -toLong(t) : toLong(t);
}

std::optional<std::string> keypadAnswer(std::string_view written) {
  const std::string ascii = asciiDigits(written);
  std::string_view t = ascii;
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  std::string value;
  if (const auto space = t.find(' '); space != std::string_view::npos) {
    // A mixed number "w a/b", its fraction proper.
    const std::string_view whole = t.substr(0, space), rest = t.substr(space + 1);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view top = rest.substr(0, slash), bottom = rest.substr(slash + 1);
    if (!allDigits(whole) || !allDigits(top) || !allDigits(bottom)) return std::nullopt;
    const long w = toLong(whole), a = toLong(top), b = toLong(bottom);
    if (b == 0 || a >= b || a == 0 || w == 0) return std::nullopt;
    value = std::to_string(w * b + a) + "/" + std::to_string(b);
  } else if (const auto slash = t.find('/'); slash != std::string_view::npos) {
    const std::string_view top = t.substr(0, slash), bottom = t.substr(slash + 1);
    if (!allDigits(top) || !allDigits(bottom) || toLong(bottom) == 0) return std::nullopt;
    value = std::string(top) + "/" + std::string(bottom);
  } else if (const auto point = t.find('.'); point != std::string_view::npos) {
    if (!allDigits(t.substr(0, point)) || !allDigits(t.substr(point + 1))) return std::nullopt;
    value = std::string(t);
  } else {
    if (!allDigits(t)) return std::nullopt;
    value = std::string(t);
  }
  if (negative) value = "-" + value;
  if (value.size() > kKeypadLength) return std::nullopt;
  return value;
}

}  // namespace grade6::lesson
