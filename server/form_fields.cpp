/*
 * Reads and writes form encoding. parseForm cuts the body into pairs and hands each name and value
 * to decode, which relies on hexDigit to tell a proper escape from a broken one. One bad pair
 * fails the whole parse.
 */
#include "server/form_fields.hpp"

#include <algorithm>
#include <cctype>

namespace grade6::server {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A single pass whose output is not read again, so "%2B" gives a plus sign and not a space.
std::optional<std::string> decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie within the text: "%41" has them and gives 4 * 16 + 1 = 65, the letter
      // A, while "%4" at the end is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Splits before decoding, so that an escaped "&" or "=" stays inside its value. "a=1&&b" gives a
// as "1" and b as an empty string; the empty pair is skipped.
platform::Result<FormFields> parseForm(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    std::size_t end = body.find('&');
    std::string_view pair = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
    if (pair.empty()) continue;
    std::size_t equals = pair.find('=');
    auto name = decode(pair.substr(0, equals));
    auto value = decode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
    if (!name || !value) return platform::Error{"a broken %-escape"};
    // emplace leaves an existing entry alone and reports it. Names are compared decoded, so "a"
    // and "%61" count as the same field.
    if (!fields.emplace(std::move(*name), std::move(*value)).second)
      return platform::Error{"a field given twice"};
  }
  return fields;
}

// Tells a field that is absent (none) from one sent empty (an empty string).
std::optional<std::string> field(const FormFields& fields, std::string_view name) {
  auto found = fields.find(name);
  if (found == fields.end()) return std::nullopt;
  return found->second;
}

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte above 127 could otherwise be negative, which std::isalnum does not
  // accept and which would spoil the index into kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool isFormType(std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  // The sizes are compared first because std::equal is given no end for kForm and would read past
  // it for a longer type.
  return type.size() == kForm.size() &&
         std::equal(type.begin(), type.end(), kForm.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace grade6::server
