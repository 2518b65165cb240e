#include "tests/tools/math_text.hpp"

#include <cctype>
#include <numeric>
#include <ostream>
#include <utility>

namespace g6test {

std::string asciiMath(std::string_view text) {
  static const std::pair<std::string_view, char> kSigns[] = {
      {"٫", '.'}, {"−", '-'}, {"×", '*'}, {"÷", '\\'},
      {"٪", '%'}, {"□", '#'}, {"؟", '?'}, {"،", ','},
  };
  static const std::string_view kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool done = false;
    for (int digit = 0; digit < 10 && !done; ++digit)
      if (text.substr(i).starts_with(kDigits[digit]))
        out += static_cast<char>('0' + digit), i += kDigits[digit].size(), done = true;
    for (const auto& [sign, ascii] : kSigns)
      if (!done && text.substr(i).starts_with(sign)) out += ascii, i += sign.size(), done = true;
    if (!done) out += text[i++];
  }
  return out;
}

namespace {

bool digitAt(const std::string& s, std::size_t i) {
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

long long digitsAt(const std::string& s, std::size_t& i, int* count = nullptr) {
  long long value = 0;
  int n = 0;
  for (; digitAt(s, i); ++i, ++n) value = value * 10 + (s[i] - '0');
  if (count) *count = n;
  return value;
}

// The unsigned number starting at `i` (a digit), moving `i` past it.
Exact numberAt(const std::string& s, std::size_t& i) {
  const long long whole = digitsAt(s, i);
  if (i + 1 < s.size() && s[i] == '.' && digitAt(s, i + 1)) {
    int places = 0;
    const long long part = digitsAt(s, ++i, &places);
    long long scale = 1;
    for (int k = 0; k < places; ++k) scale *= 10;
    return Exact(whole * scale + part, scale);
  }
  if (i + 1 < s.size() && s[i] == '/' && digitAt(s, i + 1)) return Exact(whole, digitsAt(s, ++i));
  // A mixed number: the whole part, one space, a fraction.
  std::size_t j = i + 1;
  if (i < s.size() && s[i] == ' ' && digitAt(s, j)) {
    const long long top = digitsAt(s, j);
    if (j + 1 < s.size() && s[j] == '/' && digitAt(s, j + 1)) {
      ++j;
      const long long bottom = digitsAt(s, j);
      i = j;
      return Exact(whole) + Exact(top, bottom);
    }
  }
  return Exact(whole);
}

class Parser {
 public:
  Parser(const std::string& s, std::optional<Exact> unknown, std::vector<Exact>* read)
      : s_(s), unknown_(unknown), read_(read) {}

  std::optional<Exact> whole() {
    auto value = sum();
    skip();
    if (!value || i_ != s_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool take(char c) {
    skip();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  std::optional<Exact> sum() {
    auto value = product();
    while (value) {
      if (take('+')) {
        auto next = product();
        value = next ? std::optional(*value + *next) : std::nullopt;
      } else if (take('-')) {
        auto next = product();
        value = next ? std::optional(*value - *next) : std::nullopt;
      } else {
        break;
      }
    }
    return value;
  }
  std::optional<Exact> product() {
    auto value = factor();
    while (value) {
      const bool times = take('*');
      if (!times && !take('\\')) break;
      auto next = factor();
      if (!next || (!times && next->n == 0)) return std::nullopt;
      value = times ? *value * *next : *value / *next;
    }
    return value;
  }
  // A '/' next to the unknown divides: "?/20", "10/?".
  std::optional<Exact> overUnknown(Exact top) {
    if (i_ + 1 < s_.size() && s_[i_] == '/' && (s_[i_ + 1] == '?' || s_[i_ + 1] == '#')) {
      i_ += 2;
      if (!unknown_ || unknown_->n == 0) return std::nullopt;
      return top / *unknown_;
    }
    return top;
  }
  std::optional<Exact> factor() {
    skip();
    if (take('-')) {
      auto value = factor();
      return value ? std::optional(Exact(0) - *value) : std::nullopt;
    }
    if (take('(')) {
      auto value = sum();
      return value && take(')') ? value : std::nullopt;
    }
    if (i_ < s_.size() && (s_[i_] == '?' || s_[i_] == '#')) {
      ++i_;
      if (!unknown_) return std::nullopt;
      if (i_ + 1 < s_.size() && s_[i_] == '/' && digitAt(s_, i_ + 1)) {
        ++i_;
        const Exact bottom(digitsAt(s_, i_));
        if (read_) read_->push_back(bottom);
        return *unknown_ / bottom;
      }
      return overUnknown(*unknown_);
    }
    if (!digitAt(s_, i_)) return std::nullopt;
    const Exact value = numberAt(s_, i_);
    if (read_) read_->push_back(value);
    return overUnknown(value);
  }

  const std::string& s_;
  std::optional<Exact> unknown_;
  std::vector<Exact>* read_;
  std::size_t i_ = 0;
};

long long floorOf(Exact e) {
  return e.n >= 0 ? e.n / e.d : -((-e.n + e.d - 1) / e.d);
}

}  // namespace

std::vector<Written> numbersIn(const std::string& s) {
  std::vector<Written> numbers;
  for (std::size_t i = 0; i < s.size();) {
    if (!digitAt(s, i)) {
      ++i;
      continue;
    }
    const bool negative = i > 0 && s[i - 1] == '-';
    const std::size_t begin = negative ? i - 1 : i;
    const Exact value = numberAt(s, i);
    numbers.push_back({negative ? Exact(0) - value : value, begin, i});
  }
  return numbers;
}

std::optional<Exact> evaluate(const std::string& ascii, std::optional<Exact> unknown,
                              std::vector<Exact>* read) {
  return Parser(ascii, unknown, read).whole();
}

std::string mathRunAround(const std::string& s, std::size_t at) {
  static const std::string kRun = "0123456789./+-*\\()?#% =";
  auto inRun = [&](std::size_t i) { return kRun.find(s[i]) != std::string::npos; };
  std::size_t begin = at, end = at;
  while (begin > 0 && inRun(begin - 1)) --begin;
  while (end < s.size() && inRun(end)) ++end;
  // A question mark right after a word ends that sentence; it is no unknown.
  if (begin > 0 && s[begin] == '?') ++begin;
  std::string run = s.substr(begin, end - begin);
  while (!run.empty() && (run.back() == ' ' || run.back() == '.')) run.pop_back();
  while (!run.empty() && run.front() == ' ') run.erase(run.begin());
  return run;
}

Exact roundTo(Exact value, Exact step) {
  return Exact(floorOf(value / step + Exact(1, 2))) * step;
}

Exact cutTo(Exact value, Exact step) {
  return Exact(floorOf(value / step)) * step;
}

}  // namespace g6test
