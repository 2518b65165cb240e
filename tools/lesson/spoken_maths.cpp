#include "tools/lesson/spoken_maths.hpp"

#include <cctype>
#include <string>
#include <vector>

#include "tools/lesson/lesson_numbers.hpp"

namespace grade6::lesson {

namespace {

const char* const kOnes[] = {"",      "یک",     "دو",    "سه",     "چهار",  "پنج",   "شش",
                             "هفت",   "هشت",    "نه",    "ده",     "یازده", "دوازده", "سیزده",
                             "چهارده", "پانزده", "شانزده", "هفده", "هجده",  "نوزده"};
const char* const kTens[] = {"", "", "بیست", "سی", "چهل", "پنجاه", "شصت", "هفتاد", "هشتاد", "نود"};
const char* const kHundreds[] = {"",     "صد",    "دویست", "سیصد", "چهارصد",
                                 "پانصد", "ششصد", "هفتصد", "هشتصد", "نهصد"};

std::string belowThousand(int n) {
  std::vector<std::string> parts;
  if (n >= 100) parts.emplace_back(kHundreds[n / 100]);
  n %= 100;
  if (n >= 20) {
    parts.emplace_back(kTens[n / 10]);
    if (n % 10) parts.emplace_back(kOnes[n % 10]);
  } else if (n > 0) {
    parts.emplace_back(kOnes[n]);
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " و " : "") + parts[i];
  return out;
}

// «سوم» for «سه», «سی‌ام» for «سی», «پنجم» for «پنج»: the fraction's denominator.
std::string ordinal(const std::string& words) {
  if (words.ends_with("سه")) return words.substr(0, words.size() - std::string("سه").size()) + "سوم";
  if (words.ends_with("ی")) return words + "\u200cام";
  return words + "م";
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

std::string digitsOf(const std::string& s, std::size_t& i) {
  std::string d;
  while (i < s.size() && digit(s[i])) d += s[i++];
  return d;
}

long long valueOf(const std::string& digits) {
  long long v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

std::string wholeWords(const std::string& digits) {
  // Past what a grade-6 text writes, the digits are read one by one.
  if (digits.size() > 15) {
    std::string out;
    for (char c : digits) out += (out.empty() ? "" : " ") + numberWords(c - '0');
    return out;
  }
  return numberWords(valueOf(digits));
}

// «پنج دهم» for the digits "5" after a decimal point, «پنج صدم» for "05".
std::string decimalWords(const std::string& digits) {
  static const char* const kPlaces[] = {"دهم", "صدم", "هزارم", "ده‌هزارم", "صدهزارم", "میلیونیم"};
  const std::string value = wholeWords(digits);
  if (digits.size() > std::size(kPlaces)) return "ممیز " + value;
  return value + " " + kPlaces[digits.size() - 1];
}

// The normalised text: ASCII digits, "." for the Persian decimal point, "-" for the minus sign,
// and thousands separators between digits dropped.
std::string normalised(std::string_view text) {
  std::string ascii = asciiDigits(text);
  std::string out;
  const std::string separator = "٬";
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (ascii.compare(i, separator.size(), separator) == 0 && i > 0 && digit(ascii[i - 1]) &&
        i + separator.size() < ascii.size() && digit(ascii[i + separator.size()])) {
      i += separator.size() - 1;
      continue;
    }
    out += ascii[i];
  }
  return out;
}

struct Spoken {
  std::string text;
  // Whether the last thing said was a number or the unknown, which makes a following "-" a
  // "minus" rather than a sign.
  bool afterNumber = false;

  void say(const std::string& words, bool number) {
    if (!text.empty() && text.back() != ' ') text += ' ';
    text += words;
    text += ' ';
    afterNumber = number;
  }
  void keep(std::string_view raw) {
    text += raw;
    for (char c : raw)
      if (c != ' ') afterNumber = false;
  }
};

bool startsWith(const std::string& s, std::size_t i, std::string_view what) {
  return s.compare(i, what.size(), what) == 0;
}

// The next character after `i` that is not a space, or 0.
std::size_t skipSpaces(const std::string& s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

bool mathsAt(const std::string& s, std::size_t i) {
  if (i >= s.size()) return false;
  if (digit(s[i])) return true;
  for (std::string_view op : {"=", "+", "-", "×", "÷", "<", ">"})
    if (startsWith(s, i, op)) return true;
  return false;
}

}  // namespace

std::string numberWords(long long n) {
  if (n == 0) return "صفر";
  if (n < 0) return "منفی " + numberWords(-n);
  static const std::pair<long long, const char*> kGroups[] = {
      {1'000'000'000'000LL, "هزار میلیارد"}, {1'000'000'000LL, "میلیارد"}, {1'000'000LL, "میلیون"},
      {1'000LL, "هزار"}};
  std::vector<std::string> parts;
  for (const auto& [size, name] : kGroups) {
    if (n >= size) {
      const long long count = n / size;
      // A thousand is «هزار», not «یک هزار».
      parts.push_back(count == 1 && size == 1000 ? std::string(name)
                                                 : numberWords(count) + " " + name);
      n %= size;
    }
  }
  if (n > 0) parts.push_back(belowThousand(static_cast<int>(n)));
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " و " : "") + parts[i];
  return out;
}

std::string spokenText(std::string_view raw) {
  const std::string s = normalised(raw);
  Spoken out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (digit(s[i])) {
      const std::string whole = digitsOf(s, i);
      // A fraction "a/b".
      if (i + 1 < s.size() && s[i] == '/' && digit(s[i + 1])) {
        ++i;
        const std::string bottom = digitsOf(s, i);
        out.say(wholeWords(whole) + " " + ordinal(wholeWords(bottom)), true);
        continue;
      }
      // A fraction whose denominator is the unknown, "۱۰/؟", is «ده چندم».
      if (i + 1 < s.size() && s[i] == '/' && startsWith(s, i + 1, "؟")) {
        i += 1 + std::string("؟").size();
        out.say(wholeWords(whole) + " چندم", true);
        continue;
      }
      // A mixed number "w a/b": the whole, one space, a fraction.
      if (i + 1 < s.size() && s[i] == ' ' && digit(s[i + 1])) {
        std::size_t j = i + 1;
        const std::string top = digitsOf(s, j);
        if (j + 1 < s.size() && s[j] == '/' && digit(s[j + 1])) {
          ++j;
          const std::string bottom = digitsOf(s, j);
          out.say(wholeWords(whole) + " و " + wholeWords(top) + " " + ordinal(wholeWords(bottom)),
                  true);
          i = j;
          continue;
        }
      }
      std::string words;
      if (i + 1 < s.size() && s[i] == '.' && digit(s[i + 1])) {
        ++i;
        const std::string part = digitsOf(s, i);
        words = valueOf(whole) == 0 ? decimalWords(part)
                                    : wholeWords(whole) + " و " + decimalWords(part);
      } else {
        words = wholeWords(whole);
      }
      if (startsWith(s, i, "%") || startsWith(s, i, "٪")) {
        i += s[i] == '%' ? 1 : std::string("٪").size();
        words += " درصد";
      }
      out.say(words, true);
      continue;
    }
    if (s[i] == '-') {
      // A minus between two numbers is a subtraction; before a number alone, a sign.
      const std::size_t next = skipSpaces(s, i + 1);
      if (out.afterNumber) {
        out.say("منهای", false);
      } else if (next < s.size() && digit(s[next])) {
        out.say("منفی", false);
      } else {
        out.keep("-");
      }
      ++i;
      continue;
    }
    struct Word {
      std::string_view sign;
      const char* words;
    };
    static const Word kOperators[] = {{"+", "به اضافهٔ"}, {"×", "ضرب در"}, {"÷", "تقسیم بر"},
                                      {"=", "مساوی"},      {"<", "کوچک‌تر از"}, {">", "بزرگ‌تر از"},
                                      {"≈", "تقریباً"}, {"°", "درجه"}};
    bool matched = false;
    for (const Word& op : kOperators) {
      if (startsWith(s, i, op.sign)) {
        out.say(op.words, false);
        i += op.sign.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // The unknown of an equation, beside mathematics, is «چند»; elsewhere "؟" ends a question.
    if (startsWith(s, i, "؟")) {
      // A fraction whose numerator is the unknown, "؟/۲۰", is «چند بیستم».
      if (const std::size_t slash = i + std::string("؟").size();
          slash + 1 < s.size() && s[slash] == '/' && digit(s[slash + 1])) {
        i = slash + 1;
        const std::string bottom = digitsOf(s, i);
        out.say("چند " + ordinal(wholeWords(bottom)), true);
        continue;
      }
      std::size_t back = i;
      while (back > 0 && s[back - 1] == ' ') --back;
      const bool before = back > 0 && (digit(s[back - 1]) || s[back - 1] == '=' || s[back - 1] == '+' ||
                                       s[back - 1] == '-' || s[back - 1] == '<' || s[back - 1] == '>' ||
                                       (back >= 2 && (startsWith(s, back - 2, "×") || startsWith(s, back - 2, "÷"))));
      const bool after = mathsAt(s, skipSpaces(s, i + std::string("؟").size()));
      if (before || after) {
        out.say("چند", true);
      } else {
        out.keep("؟");
      }
      i += std::string("؟").size();
      continue;
    }
    // A ratio "۲:۳" is «دو به سه».
    if (s[i] == ':' && out.afterNumber && i + 1 < s.size() && digit(s[i + 1])) {
      out.say("به", false);
      ++i;
      continue;
    }
    out.keep(std::string_view(s).substr(i, 1));
    ++i;
  }
  // Spaces doubled by the words said are one.
  std::string tidy;
  for (char c : out.text)
    if (!(c == ' ' && (tidy.empty() || tidy.back() == ' '))) tidy += c;
  while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  // A word said before punctuation keeps no space before it.
  for (std::string_view mark : {" .", " ،", " ؛", " ؟", " :"}) {
    for (std::size_t at; (at = tidy.find(mark)) != std::string::npos;)
      tidy.erase(at, 1);
  }
  return tidy;
}

}  // namespace grade6::lesson
