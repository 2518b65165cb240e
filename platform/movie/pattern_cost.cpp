#include "platform/movie/pattern_cost.hpp"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// The single-byte classes, as the Lua library reads them.
bool inClass(unsigned char c, unsigned char cl) {
  bool in;
  switch (std::tolower(cl)) {
    case 'a':
      in = std::isalpha(c);
      break;
    case 'c':
      in = std::iscntrl(c);
      break;
    case 'd':
      in = std::isdigit(c);
      break;
    case 'g':
      in = std::isgraph(c);
      break;
    case 'l':
      in = std::islower(c);
      break;
    case 'p':
      in = std::ispunct(c);
      break;
    case 's':
      in = std::isspace(c);
      break;
    case 'u':
      in = std::isupper(c);
      break;
    case 'w':
      in = std::isalnum(c);
      break;
    case 'x':
      in = std::isxdigit(c);
      break;
    default:
      return cl == c;
  }
  return std::isupper(cl) ? !in : in;
}

// `set` is "[...]" from its '[' to its ']'.
bool inSet(unsigned char c, std::string_view set) {
  std::size_t i = 1;
  bool negated = i < set.size() - 1 && set[i] == '^';
  if (negated) ++i;
  for (; i < set.size() - 1; ++i) {
    auto p = static_cast<unsigned char>(set[i]);
    if (p == '%' && i + 1 < set.size() - 1) {
      if (inClass(c, static_cast<unsigned char>(set[++i]))) return !negated;
    } else if (i + 2 < set.size() - 1 && set[i + 1] == '-') {
      if (p <= c && c <= static_cast<unsigned char>(set[i + 2])) return !negated;
      i += 2;
    } else if (p == c) {
      return !negated;
    }
  }
  return negated;
}

// One single-byte class: ".", "%a", "[...]" or a plain byte.
bool matches(unsigned char c, std::string_view item) {
  if (item == ".") return true;
  if (item.size() == 2 && item[0] == '%') return inClass(c, static_cast<unsigned char>(item[1]));
  if (item.size() > 1 && item[0] == '[') return inSet(c, item);
  return static_cast<unsigned char>(item[0]) == c;
}

// Where the single-byte class starting at `i` ends, as the library's classEnd reads it; the
// pattern's end when it is malformed.
std::size_t classEnd(std::string_view p, std::size_t i) {
  if (p[i] == '%') return std::min(i + 2, p.size());
  if (p[i] != '[') return i + 1;
  std::size_t j = i + 1;
  if (j < p.size() && p[j] == '^') ++j;
  do {
    if (j >= p.size()) return p.size();
    if (p[j++] == '%' && j < p.size()) ++j;
  } while (j >= p.size() || p[j] != ']');
  return j + 1;
}

std::size_t longestRun(std::string_view subject, std::string_view item) {
  std::size_t longest = 0, run = 0;
  for (char c : subject) {
    run = matches(static_cast<unsigned char>(c), item) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

bool onlyClosingCaptures(std::string_view rest) {
  return rest.find_first_not_of(')') == std::string_view::npos;
}

}  // namespace

double patternCost(std::string_view subject, std::string_view pattern, Anchoring anchoring,
                   double limit) {
  const double n = static_cast<double>(subject.size()) + 1;
  std::size_t i = 0;
  double starts = n;
  if (anchoring == Anchoring::Honoured && !pattern.empty() && pattern[0] == '^') {
    starts = 1;
    i = 1;
  }
  double paths = 1;  // ways to reach the item at i, per start
  double tried = 1;  // items tried, per start
  double scanned = 0;
  while (i < pattern.size() && starts * tried + scanned <= limit) {
    char c = pattern[i];
    if (c == '(' || c == ')' || (c == '$' && i + 1 == pattern.size())) {
      ++i;
      continue;
    }
    // Every item, a literal byte as much as a class, is tried once on each path that reaches it.
    tried += paths;
    if (c == '%' && i + 1 < pattern.size()) {
      char next = pattern[i + 1];
      if (next == 'b') {
        paths *= n;
        i = std::min(i + 4, pattern.size());
        continue;
      }
      if (next == 'f') {
        i += 2;
        if (i < pattern.size()) i = classEnd(pattern, i);
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(next))) {
        paths *= n;
        i += 2;
        continue;
      }
    }
    std::size_t end = classEnd(pattern, i);
    std::string_view item = pattern.substr(i, end - i);
    i = end;
    if (i >= pattern.size()) break;
    char quantifier = pattern[i];
    if (quantifier != '*' && quantifier != '+' && quantifier != '-' && quantifier != '?') continue;
    ++i;
    if (onlyClosingCaptures(pattern.substr(i))) break;
    if (quantifier == '?') {
      paths *= 2;
    } else {
      scanned += n;
      paths *= static_cast<double>(longestRun(subject, item)) + 1;
    }
  }
  return starts * tried + scanned;
}

}  // namespace platform
