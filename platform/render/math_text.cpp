#include "platform/render/math_text.hpp"

#include <cstdint>

namespace platform {

namespace {

constexpr char32_t kInvalid = 0xffffffff;
constexpr std::string_view kIsolate = "\u2066";
constexpr std::string_view kPopIsolate = "\u2069";
constexpr std::string_view kObject = "\ufffc";
constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kDecimal = "\u066b";
constexpr std::string_view kQuestion = "\u061f";

struct Char {
  char32_t cp;
  std::size_t begin;
  std::size_t end;
};

// Code points with their bytes; a byte that begins no valid sequence is one invalid character.
std::vector<Char> decode(std::string_view s) {
  std::vector<Char> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t cp = more == 0 ? b : more == 1 ? b & 0x1f : more == 2 ? b & 0x0f : b & 0x07;
    bool ok = more >= 0 && i + more < s.size();
    for (int k = 1; ok && k <= more; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) ok = false;
      cp = cp << 6 | (c & 0x3f);
    }
    if (!ok || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
      out.push_back({kInvalid, i, i + 1});
      ++i;
    } else {
      out.push_back({cp, i, i + 1 + more});
      i += 1 + more;
    }
  }
  return out;
}

bool isDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0x06f0 && c <= 0x06f9) || (c >= 0x0660 && c <= 0x0669);
}
bool isSeparator(char32_t c) {
  return c == '.' || c == 0x066b || c == '/';
}
bool isSuffix(char32_t c) {
  return c == 0x066a || c == '%' || c == 0x00b0;
}
bool isOperator(char32_t c) {
  return c == '+' || c == '-' || c == 0x2212 || c == 0x00d7 || c == 0x00f7 || c == '=' ||
         c == '<' || c == '>' || c == 0x2264 || c == 0x2265;
}
bool isSign(char32_t c) {
  return c == '+' || c == '-' || c == 0x2212;
}
bool isUnknown(char32_t c) {
  return c == 0x061f || c == '?' || c == 0x25a1;
}
bool isArabicLetter(char32_t c) {
  return c != kInvalid && ((c >= 0x0600 && c <= 0x06ff) || (c >= 0xfb50 && c <= 0xfeff));
}

enum class Kind { Number, Operator, Open, Close, Unknown, Space, Other };

struct Token {
  Kind kind;
  std::size_t first, last;  // characters [first, last)
  // Numbers: the slashes between their digits, where the one slash of a fraction stands and
  // where what follows the digits (٪, °) begins.
  int slashes = 0;
  std::size_t slash = 0;
  std::size_t suffix = 0;
  bool sign = false;  // an operator that may stand before a number: + - −
  bool integer() const { return kind == Kind::Number && slashes == 0 && suffix == last; }
  bool fraction() const { return kind == Kind::Number && slashes == 1; }
};

std::vector<Token> tokenize(const std::vector<Char>& chars) {
  std::vector<Token> tokens;
  const std::size_t n = chars.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i].cp;
    Token t{Kind::Other, i, i + 1};
    // A fraction may have the unknown for either part (`؟/۲۷`, `۳/□`).
    const bool unknownOver =
        isUnknown(c) && i + 2 < n && chars[i + 1].cp == '/' && isDigit(chars[i + 2].cp);
    if (isDigit(c) || unknownOver) {
      t.kind = Kind::Number;
      std::size_t k = unknownOver ? i + 1 : i;
      while (k < n && isDigit(chars[k].cp)) ++k;
      while (k + 1 < n && isSeparator(chars[k].cp) && isDigit(chars[k + 1].cp)) {
        if (chars[k].cp == '/') ++t.slashes, t.slash = k;
        ++k;
        while (k < n && isDigit(chars[k].cp)) ++k;
      }
      if (t.slashes == 0 && !unknownOver && k + 1 < n && chars[k].cp == '/' &&
          isUnknown(chars[k + 1].cp)) {
        t.slashes = 1, t.slash = k;
        k += 2;
      }
      t.suffix = k;
      while (k < n && isSuffix(chars[k].cp)) ++k;
      t.last = k;
    } else if (c == ' ') {
      t.kind = Kind::Space;
      std::size_t k = i;
      while (k < n && chars[k].cp == ' ') ++k;
      t.last = k;
    } else if (isOperator(c)) {
      t.kind = Kind::Operator;
      t.sign = isSign(c);
    } else if (c == '(') {
      t.kind = Kind::Open;
    } else if (c == ')') {
      t.kind = Kind::Close;
    } else if (isUnknown(c)) {
      t.kind = Kind::Unknown;
    }
    tokens.push_back(t);
    i = t.last;
  }
  return tokens;
}

struct Run {
  std::size_t first, last;  // tokens [first, last)
  int pieces;
};

// The pieces of one run at the most, many times a line's worth; the rest of a longer one is a
// run of its own. A run is looked for afresh from each place where one may begin, so this keeps
// a text of unclosed parentheses from costing the square of its length.
constexpr std::size_t kMaxRunTokens = 256;

// The longest run of mathematics from token `start`: operand (operator operand)*, where an
// operand is a number, a mixed number or the unknown, with a sign or parentheses about it.
// It ends on an operand with every parenthesis closed; none when there is no such end.
bool parseRun(const std::vector<Token>& tokens, std::size_t start, Run& run) {
  const std::size_t n = tokens.size();
  auto skipSpaces = [&](std::size_t i) {
    while (i < n && tokens[i].kind == Kind::Space) ++i;
    return i;
  };
  std::size_t i = start;
  int depth = 0, pieces = 0;
  bool found = false;
  while (i - start < kMaxRunTokens) {
    // An operand.
    while (i < n && tokens[i].kind == Kind::Open) ++depth, ++pieces, i = skipSpaces(i + 1);
    if (i + 1 < n && tokens[i].sign && tokens[i + 1].kind == Kind::Number) ++pieces, ++i;
    if (i < n && tokens[i].kind == Kind::Number) {
      ++pieces;
      const bool whole = tokens[i].integer();
      ++i;
      if (whole && i + 1 < n && tokens[i].kind == Kind::Space && tokens[i + 1].fraction())
        ++pieces, i += 2;  // a mixed number
    } else if (i < n && tokens[i].kind == Kind::Unknown) {
      ++pieces, ++i;
    } else {
      return found;
    }
    // What may follow it.
    while (true) {
      if (depth == 0) run = {start, i, pieces}, found = true;
      const std::size_t j = skipSpaces(i);
      if (j < n && tokens[j].kind == Kind::Close && depth > 0) {
        --depth, ++pieces, i = j + 1;
        continue;
      }
      if (j < n && tokens[j].kind == Kind::Operator) {
        ++pieces, i = skipSpaces(j + 1);
        break;
      }
      return found;
    }
  }
  return found;
}

struct Parsed {
  std::vector<Char> chars;
  std::vector<Token> tokens;
  std::vector<Run> runs;
};

Parsed parse(std::string_view utf8) {
  Parsed p{decode(utf8), {}, {}};
  p.tokens = tokenize(p.chars);
  const std::size_t n = p.tokens.size();
  std::size_t i = 0;
  while (i < n) {
    const Token& t = p.tokens[i];
    const bool sign = t.sign && i + 1 < n && p.tokens[i + 1].kind == Kind::Number;
    Run run{};
    if ((t.kind == Kind::Number || t.kind == Kind::Unknown || t.kind == Kind::Open || sign) &&
        parseRun(p.tokens, i, run)) {
      p.runs.push_back(run);
      i = run.last;
    } else if (t.kind == Kind::Open) {
      // Parentheses that never close: what they hold is tried without them, once, so that a
      // text of them costs no more than a text of anything else.
      while (i < n && (p.tokens[i].kind == Kind::Open || p.tokens[i].kind == Kind::Space)) ++i;
    } else {
      ++i;
    }
  }
  return p;
}

}  // namespace

MathText mathText(std::string_view utf8) {
  const Parsed p = parse(utf8);
  bool arabic = false;
  for (const Char& c : p.chars) arabic = arabic || isArabicLetter(c.cp);

  MathText out;
  out.text.reserve(utf8.size() + 16);
  auto bytes = [&](std::size_t first, std::size_t last) {
    if (first >= last) return std::string_view{};
    return utf8.substr(p.chars[first].begin, p.chars[last - 1].end - p.chars[first].begin);
  };
  // A number's digits as drawn: its decimals with `٫`.
  auto digits = [&](std::size_t first, std::size_t last) {
    std::string s;
    for (std::size_t k = first; k < last; ++k) {
      if (p.chars[k].cp == '.')
        s += kDecimal;
      else if (p.chars[k].cp == '?' && arabic)
        s += kQuestion;
      else
        s += bytes(k, k + 1);
    }
    return s;
  };
  auto plain = [&](const Token& t) {
    if (arabic && p.chars[t.first].cp == '?')
      out.text += kQuestion;
    else
      out.text += bytes(t.first, t.last);
  };

  std::size_t next = 0;
  for (const Run& run : p.runs) {
    for (; next < run.first; ++next) plain(p.tokens[next]);
    const bool isolated = run.pieces > 1;
    const std::size_t begin = out.text.size();
    if (isolated) out.text += kIsolate;
    for (std::size_t k = run.first; k < run.last; ++k) {
      const Token& t = p.tokens[k];
      if (t.kind == Kind::Operator && p.chars[t.first].cp == '-') {
        out.text += kMinus;
      } else if (t.fraction() && out.fractions.size() < MathText::kMaxStacked) {
        out.fractions.push_back(
            {out.text.size(), digits(t.first, t.slash), digits(t.slash + 1, t.suffix)});
        out.text += kObject;
        out.text += bytes(t.suffix, t.last);
      } else if (t.kind == Kind::Number) {
        out.text += digits(t.first, t.last);
      } else {
        plain(t);
      }
    }
    if (isolated) {
      out.text += kPopIsolate;
      out.unbroken.push_back({begin, out.text.size()});
    }
    next = run.last;
  }
  for (; next < p.tokens.size(); ++next) plain(p.tokens[next]);
  return out;
}

std::vector<MathRun> mathRuns(std::string_view utf8) {
  const Parsed p = parse(utf8);
  std::vector<MathRun> runs;
  for (const Run& run : p.runs)
    runs.push_back(
        {p.chars[p.tokens[run.first].first].begin, p.chars[p.tokens[run.last - 1].last - 1].end});
  return runs;
}

Reading paragraphReading(std::string_view utf8) {
  int isolated = 0;
  for (const Char& c : decode(utf8)) {
    const char32_t cp = c.cp;
    if (cp >= 0x2066 && cp <= 0x2068) {
      ++isolated;
    } else if (cp == 0x2069) {
      isolated = isolated > 0 ? isolated - 1 : 0;
    } else if (isolated > 0 || cp == kInvalid) {
      continue;
    } else if ((cp >= 0x0590 && cp <= 0x05ff) || (cp >= 0x0620 && cp <= 0x064a) ||
               (cp >= 0x066e && cp <= 0x06d5) || (cp >= 0x06fa && cp <= 0x06ff) ||
               (cp >= 0x0750 && cp <= 0x077f) || (cp >= 0xfb1d && cp <= 0xfdff) ||
               (cp >= 0xfe70 && cp <= 0xfefc)) {
      return Reading::RightToLeft;
    } else if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
               (cp >= 0x00c0 && cp <= 0x024f && cp != 0x00d7 && cp != 0x00f7) ||
               (cp >= 0x0370 && cp <= 0x052f)) {
      return Reading::LeftToRight;
    }
  }
  return Reading::Unknown;
}

std::vector<std::string> brokenFractions(std::string_view utf8) {
  const std::vector<Char> chars = decode(utf8);
  std::vector<std::string> broken;
  auto part = [&](char32_t c) { return isDigit(c) || c == '.' || c == 0x066b; };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].cp != '/') continue;
    auto filled = [&](std::size_t k) { return isDigit(chars[k].cp) || isUnknown(chars[k].cp); };
    const bool before = i > 0 && filled(i - 1);
    const bool after = i + 1 < chars.size() && filled(i + 1);
    if (before == after) continue;
    std::size_t first = i, last = i + 1;
    if (before)
      while (first > 0 && (part(chars[first - 1].cp) || chars[first - 1].cp == '/')) --first;
    else
      while (last < chars.size() && part(chars[last].cp)) ++last;
    broken.emplace_back(utf8.substr(chars[first].begin, chars[last - 1].end - chars[first].begin));
  }
  return broken;
}

}  // namespace platform
