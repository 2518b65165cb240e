#pragma once
// The numbers of a lesson file: its digits ASCII or Persian, a fraction "a/b", a mixed number
// "w a/b", a decimal "2.5" or "۲٫۵", a negative "-3" or "−3"; and what the keypad types for it.

#include <optional>
#include <string>
#include <string_view>

namespace grade6::lesson {

// Persian digits, the Persian decimal point and the minus sign as ASCII; everything else kept.
std::string asciiDigits(std::string_view text);

// The answer as the keypad types it: "4/3" for "1 1/3" (a mixed number as its improper
// fraction), "2.5" for "۲٫۵", "-3" for "−۳". Nothing for a text that is no such number, a
// fraction over 0, or one longer than the keypad takes (12 characters).
std::optional<std::string> keypadAnswer(std::string_view written);

// A whole number in ASCII or Persian digits, with an optional minus; nothing for anything else.
std::optional<long> wholeNumber(std::string_view text);

}  // namespace grade6::lesson
