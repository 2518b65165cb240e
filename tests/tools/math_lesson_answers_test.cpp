// Every mathematics question of the lesson files, answered by this file from what the pupil reads:
// an expression or an equation is worked out exactly, a rounding by its step, a word problem by
// the computation written for it below from its text; choices by the fact they ask, order
// questions by the tiles' values, match questions by what each picture shows. Every answer is
// then broken on purpose to see that the check notices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/math_lesson_reader.hpp"
#include "tests/tools/math_text.hpp"

namespace g6test {
namespace {

using std::optional;
using std::string;
using std::vector;

// The word problems: each text and its computation in ASCII, read off the text ('/' a fraction,
// ':' a division, "1 1/2" a mixed number). Every number of a computation is one the text shows,
// or one of kKnown.
// clang-format off
const std::map<string, string> kWordProblems = {
    // Numbers and number patterns
    {"روی محور، عددی که ۳ واحد سمت چپ صفر است چیست؟", "0 - 3"},
    {"دمای هوا ۴ درجه زیر صفر است. آن را با عدد بنویس.", "0 - 4"},
    {"چند عدد صحیح از −۴ بزرگ‌تر و از ۲ کوچک‌تر است؟", "2 - (-4) - 1"},
    {"در یک عدد سه‌رقمی، رقم صدگان ۵ و رقم دهگان ۲ است. کوچک‌ترین رقم یکان چیست تا عدد بر ۳ بخش‌پذیر شود؟", "3 * 3 - (5 + 2)"},
    // Fractions
    {"مریم ۲/۵ یک نان را خورد. چه کسری از نان مانده است؟", "1 - 2/5"},
    {"۳/۴ از ۲۸ دانش‌آموز کلاس فوتبال بازی می‌کنند. چند نفر فوتبال بازی می‌کنند؟", "3/4 * 28"},
    {"علی ۱ ۱/۲ ساعت و رضا ۳/۴ ساعت درس خواند. روی‌هم چند ساعت درس خواندند؟", "1 1/2 + 3/4"},
    {"هر بطری ۳/۴ لیتر آب دارد. ۶ بطری چند لیتر آب دارد؟", "3/4 * 6"},
    {"۳ کیلو برنج را در کیسه‌های ۱/۲ کیلویی می‌ریزیم. چند کیسه پر می‌شود؟", "3 : 1/2"},
    {"راه خانه تا شهر ۹ کیلومتر است. پدر ۲/۳ این راه را رفته است. چند کیلومتر رفته است؟", "2/3 * 9"},
    // Decimals
    {"هر کیلو سیب ۴۵۰۰۰ تومان است. ۱٫۵ کیلو چند تومان است؟", "45000 * 1.5"},
    {"طول هر گام من ۰٫۶ متر است. ۲۰ گام چند متر است؟", "0.6 * 20"},
    {"۷٫۵ لیتر شیر را در ۳ ظرف برابر می‌ریزیم. در هر ظرف چند لیتر شیر است؟", "7.5 : 3"},
    {"قد رضا ۱٫۴۸ متر و قد برادرش ۱٫۲۵ متر است. رضا چند متر از برادرش بلندتر است؟", "1.48 - 1.25"},
    {"هر لیتر بنزین ۱۵۰۰ تومان است. ۲۲٫۵ لیتر چند تومان است؟", "1500 * 22.5"},
    // Symmetry and coordinates
    {"نقطه‌ای با طول ۲ را ۴ خانه به راست می‌بریم. طول تازه‌اش چیست؟", "2 + 4"},
    {"نقطه‌ای با عرض ۶ را ۲ خانه پایین می‌بریم. عرض تازه‌اش چیست؟", "6 - 2"},
    {"نقطه‌ای با طول ۷ را ۳ خانه به چپ می‌بریم. طول تازه‌اش چیست؟", "7 - 3"},
    {"نقطه‌ای با عرض ۲ را ۵ خانه بالا می‌بریم. عرض تازه‌اش چیست؟", "2 + 5"},
    {"عرض نقطه‌ای ۳ است. اگر ۲ خانه بالا و بعد ۵ خانه پایین برود، عرضش چه می‌شود؟", "3 + 2 - 5"},
    {"قرینهٔ نقطه‌ای با طول ۱ نسبت به خط عمودیِ طول ۴، چه طولی دارد؟", "4 + (4 - 1)"},
    {"قرینهٔ نقطه‌ای با عرض ۶ نسبت به خط افقیِ عرض ۴، چه عرضی دارد؟", "4 - (6 - 4)"},
    {"دو نقطهٔ هم‌عرض طول ۱ و طول ۶ دارند. فاصلهٔ آن‌ها چند خانه است؟", "6 - 1"},
    {"دو سر پاره‌خطی عمودی عرض ۱ و عرض ۷ دارند. وسط آن چه عرضی دارد؟", "(1 + 7) : 2"},
    {"وسط پاره‌خطی از طول ۲ تا طول ۸ روی محور افقی، چه طولی دارد؟", "(2 + 8) : 2"},
    {"ضلع پایین مربعی از طول ۱ تا طول ۴ است. ضلع مربع چند خانه است؟", "4 - 1"},
    {"مرکز تقارن شکلی طول ۵ دارد. نقطه‌ای هم‌عرض با مرکز، طول ۲ دارد. قرینهٔ آن چه طولی دارد؟", "5 + (5 - 2)"},
    // Measurement
    {"۳٫۵ متر چند سانتی‌متر است؟", "3.5 * 100"},
    {"۴۲۰۰ متر چند کیلومتر است؟", "4200 : 1000"},
    {"۸۵ میلی‌متر چند سانتی‌متر است؟", "85 : 10"},
    {"مساحت مستطیل ۸ در ۵ سانتی‌متری چند سانتی‌متر مربع است؟", "8 * 5"},
    {"محیط مستطیلی به طول ۷ و عرض ۴ متر چند متر است؟", "2 * (7 + 4)"},
    {"مساحت مثلثی با قاعدهٔ ۱۰ و ارتفاع ۶ سانتی‌متر چند سانتی‌متر مربع است؟", "10 * 6 : 2"},
    {"مساحت متوازی‌الاضلاعی با قاعدهٔ ۹ و ارتفاع ۴ متر چند متر مربع است؟", "9 * 4"},
    {"محیط دایره‌ای به قطر ۱۰ سانتی‌متر چند سانتی‌متر است؟", "10 * 3.14"},
    {"مساحت دایره‌ای به شعاع ۳ متر چند متر مربع است؟", "3 * 3 * 3.14"},
    {"محیط دایره‌ای به شعاع ۵ سانتی‌متر چند سانتی‌متر است؟", "2 * 5 * 3.14"},
    {"قطر دایره‌ای ۱۴ سانتی‌متر است. شعاع آن چند سانتی‌متر است؟", "14 : 2"},
    {"حجم مکعبی به ضلع ۳ سانتی‌متر چند سانتی‌متر مکعب است؟", "3 * 3 * 3"},
    {"حجم جعبهٔ ۵ در ۴ در ۲ سانتی‌متری چند سانتی‌متر مکعب است؟", "5 * 4 * 2"},
    {"۲ لیتر چند میلی‌لیتر است؟", "2 * 1000"},
    {"۳ متر مربع چند سانتی‌متر مربع است؟", "3 * 10000"},
    {"حیاط مدرسه ۲۰ متر در ۱۵ متر است. مساحتش چند متر مربع است؟", "20 * 15"},
    {"دور یک حوض گرد به قطر ۲ متر چند متر است؟", "2 * 3.14"},
    {"آکواریوم ۶۰ در ۳۰ در ۴۰ سانتی‌متری چند لیتر آب می‌گیرد؟", "60 * 30 * 40 : 1000"},
    {"ضلع مربعی ۶ سانتی‌متر است. محیط آن چند سانتی‌متر است؟", "4 * 6"},
    // Ratio, proportion and percent
    {"۳ مداد ۱۸۰۰۰ تومان است. ۵ مداد چند تومان است؟", "18000 : 3 * 5"},
    {"ماشینی در ۲ ساعت ۱۶۰ کیلومتر می‌رود. در ۵ ساعت چند کیلومتر می‌رود؟", "160 : 2 * 5"},
    {"برای ۴ نفر ۲ پیمانه برنج لازم است. برای ۱۰ نفر چند پیمانه لازم است؟", "2 : 4 * 10"},
    {"با ۳ کیلو آرد ۱۲ نان می‌پزیم. با ۵ کیلو آرد چند نان می‌پزیم؟", "12 : 3 * 5"},
    {"دوچرخه‌سواری هر ساعت ۱۵ کیلومتر می‌رود. در ۳ ساعت چند کیلومتر می‌رود؟", "15 * 3"},
    {"کتاب ۸۰۰۰۰ تومانی ۲۰٪ تخفیف دارد. قیمت تازه چند تومان است؟", "80000 - 80000 * 20 : 100"},
    {"از ۲۵ دانش‌آموز کلاس، ۵ نفر عینک دارند. چند درصد عینک دارند؟", "5 : 25 * 100"},
    {"در نقشه‌ای هر ۱ سانتی‌متر ۵ کیلومتر است. ۷ سانتی‌متر روی این نقشه چند کیلومتر است؟", "7 : 1 * 5"},
    {"۴۰٪ از ۳۰ دانش‌آموز کلاس به اردو رفتند. چند نفر رفتند؟", "40 * 30 : 100"},
    {"پدر ۶۰٪ از ۵۰۰ هزار تومان را پس‌انداز کرد. چند هزار تومان پس‌انداز کرد؟", "60 * 500 : 100"},
    // Estimation
    {"هر گام من حدود ۰٫۵ متر است. ۱ کیلومتر تقریباً چند گام است؟", "1 * 1000 : 0.5"},
};
// clang-format on

// Numbers a computation may use without the text showing them: nothing, one, half and double,
// the four sides of a square, the steps between units, and pi as the lessons take it.
const vector<Exact> kKnown = {0, 1, 2, 4, 10, 100, 1000, 10000, Exact(314, 100)};

// The facts of symmetry the lessons ask about: lines of symmetry (-1: unbounded) and whether the
// shape has a centre of symmetry.
struct Symmetry {
  const char* name;
  optional<int> axes;
  bool centre;
};
const vector<Symmetry> kShapes = {
    {"مثلث متساوی‌الاضلاع", 3, false},
    {"متوازی‌الاضلاع", 0, true},
    {"پنج‌ضلعی منتظم", 5, false},
    {"شش‌ضلعی منتظم", 6, true},
    {"هفت‌ضلعی منتظم", 7, false},
    {"هشت‌ضلعی منتظم", 8, true},
    {"نه‌ضلعی منتظم", 9, false},
    {"مستطیل", 2, true},
    {"مربع", 4, true},
    {"لوزی", 2, true},
    {"دایره", -1, true},
    {"مثلث", std::nullopt, false},
};
const std::map<string, string> kShapeOfPicture = {
    {"square", "مربع"},
    {"rectangle", "مستطیل"},
    {"parallelogram", "متوازی‌الاضلاع"}};

const Symmetry* shapeAt(const string& text, std::size_t at = 0) {
  const Symmetry* found = nullptr;
  for (const Symmetry& shape : kShapes)
    if (text.compare(at, string(shape.name).size(), shape.name) == 0 &&
        (!found || string(shape.name).size() > string(found->name).size()))
      found = &shape;
  return found;
}
bool has(const string& text, const string& part) {
  return text.find(part) != string::npos;
}

// The units written after a number, each in one base unit of its kind: lengths in metres,
// masses in grams, capacities in litres.
const vector<std::pair<string, Exact>> kUnits = {
    {"سانتی‌متر", Exact(1, 100)},
    {"میلی‌متر", Exact(1, 1000)},
    {"کیلومتر", 1000},
    {"متر", 1},
    {"کیلوگرم", 1000},
    {"گرم", 1},
    {"میلی‌لیتر", Exact(1, 1000)},
    {"لیتر", 1},
};

// The value of an option, a tile or an answer: a number or expression, "3 به 4", "25%",
// "10% از 50000", a number with its unit.
optional<Exact> valueOf(const string& written) {
  const string s = trimmed(asciiMath(written));
  if (const auto parts = splitOn(s, " به "); parts.size() == 2) {
    auto a = evaluate(parts[0]), b = evaluate(parts[1]);
    return a && b && b->n ? optional(*a / *b) : std::nullopt;
  }
  if (const auto parts = splitOn(s, "% از "); parts.size() == 2) {
    auto a = evaluate(parts[0]), b = evaluate(parts[1]);
    return a && b ? optional(*a * *b / Exact(100)) : std::nullopt;
  }
  for (const auto& [unit, factor] : kUnits)
    if (s.size() > unit.size() && s.ends_with(" " + unit)) {
      auto a = evaluate(s.substr(0, s.size() - unit.size() - 1));
      return a ? optional(*a * factor) : std::nullopt;
    }
  if (s.ends_with("%")) {
    auto a = evaluate(s.substr(0, s.size() - 1));
    return a ? optional(*a / Exact(100)) : std::nullopt;
  }
  return evaluate(s);
}

// The step a text rounds to: "نزدیک‌ترین صد", "تقریب کمتر از 0.1".
optional<Exact> stepIn(const string& t) {
  static const vector<std::pair<string, Exact>> kSteps = {
      {"عدد صحیح", 1}, {"دهم", Exact(1, 10)}, {"صدم", Exact(1, 100)},
      {"هزار", 1000},  {"صد", 100},           {"ده", 10},
  };
  const string nearest = "نزدیک‌ترین ";
  if (const auto at = t.find(nearest); at != string::npos)
    for (const auto& [word, step] : kSteps)
      if (t.compare(at + nearest.size(), word.size(), word) == 0) return step;
  const string below = "تقریب کمتر از ";
  if (const auto at = t.find(below); at != string::npos) {
    const auto numbers = numbersIn(t.substr(at + below.size()));
    if (!numbers.empty() && numbers[0].begin == 0) return numbers[0].value;
  }
  return std::nullopt;
}

// The expression of a text that is not an equation: the run around its first operator.
optional<string> expressionIn(const string& t) {
  for (const char* op : {" + ", " - ", " * ", " \\ "})
    if (const auto at = t.find(op); at != string::npos) return mathRunAround(t, at + 1);
  return std::nullopt;
}

// The same expression with every number rounded to `step`.
optional<Exact> estimate(const string& expression, Exact step) {
  string rounded;
  std::size_t from = 0;
  for (const Written& number : numbersIn(expression)) {
    std::ostringstream value;
    value << roundTo(number.value, step);
    rounded += expression.substr(from, number.begin - from) + value.str();
    from = number.end;
  }
  return evaluate(rounded + expression.substr(from));
}

optional<Exact> equation(const string& t) {
  const string run = mathRunAround(t, t.find('='));
  const auto sides = splitOn(run, "=");
  if (sides.size() != 2) return std::nullopt;
  if (sides[1] == "?") return evaluate(sides[0]);
  // The unknown stands once, so each side is linear in it or in its inverse: solve for it, then
  // see that it satisfies the equation.
  const auto gap = [&](Exact x) -> optional<Exact> {
    auto left = evaluate(sides[0], x), right = evaluate(sides[1], x);
    return left && right ? optional(*left - *right) : std::nullopt;
  };
  auto solved = [&](auto f) -> optional<Exact> {
    auto f1 = f(Exact(1)), f2 = f(Exact(2));
    if (!f1 || !f2 || *f1 == *f2) return std::nullopt;
    return Exact(1) - *f1 / (*f2 - *f1);
  };
  if (auto x = solved(gap); x && gap(*x) && *gap(*x) == Exact(0)) return x;
  const auto inverseGap = [&](Exact y) { return y.n ? gap(Exact(1) / y) : std::nullopt; };
  if (auto y = solved(inverseGap); y && y->n && gap(Exact(1) / *y) && *gap(Exact(1) / *y) == 0)
    return Exact(1) / *y;
  return std::nullopt;
}

// A number written out in words: «دو میلیون و سی هزار».
optional<Exact> numberInWords(const string& t) {
  static const std::map<string, long long> kWords = {
      {"یک", 1},      {"دو", 2},      {"سه", 3},     {"چهار", 4},     {"پنج", 5},     {"شش", 6},
      {"هفت", 7},     {"هشت", 8},     {"نه", 9},     {"ده", 10},      {"بیست", 20},   {"سی", 30},
      {"چهل", 40},    {"پنجاه", 50},  {"شصت", 60},   {"هفتاد", 70},   {"هشتاد", 80},  {"نود", 90},
      {"صد", 100},    {"دویست", 200}, {"سیصد", 300}, {"چهارصد", 400}, {"پانصد", 500}, {"ششصد", 600},
      {"هفتصد", 700}, {"هشتصد", 800}, {"نهصد", 900},
  };
  static const std::map<string, long long> kScales = {
      {"هزار", 1000}, {"میلیون", 1000000}, {"میلیارد", 1000000000}};
  const auto open = t.find("«"), close = t.find("»");
  if (open == string::npos || close == string::npos) return std::nullopt;
  const string inside = t.substr(open + string("«").size(), close - open - string("«").size());
  long long total = 0, group = 0;
  std::istringstream words(inside);
  for (string word; words >> word;) {
    if (word == "و") continue;
    if (auto w = kWords.find(word); w != kWords.end()) {
      group += w->second;
    } else if (auto s = kScales.find(word); s != kScales.end()) {
      total += (group ? group : 1) * s->second;
      group = 0;
    } else {
      return std::nullopt;
    }
  }
  return Exact(total + group);
}

// The numbers of a pattern "4، 9، 14، 19، …" and its term at `place`, if it adds or multiplies by
// the same number each time.
optional<Exact> patternTerm(const vector<Exact>& terms, long long place) {
  if (terms.size() < 3) return std::nullopt;
  bool adds = true, multiplies = terms[0].n != 0;
  for (std::size_t i = 2; i < terms.size(); ++i) {
    adds = adds && terms[i] - terms[i - 1] == terms[1] - terms[0];
    multiplies = multiplies && terms[i] * terms[0] == terms[i - 1] * terms[1];
  }
  Exact term = terms[0];
  for (long long k = 1; k < place; ++k) {
    if (adds)
      term = term + (terms[1] - terms[0]);
    else if (multiplies)
      term = term * terms[1] / terms[0];
    else
      return std::nullopt;
  }
  return term;
}
// The terms listed one after another, each with its comma.
vector<Exact> patternOf(const string& t) {
  vector<Exact> terms;
  for (const Written& number : numbersIn(t)) {
    if (number.end < t.size() && t[number.end] == ',')
      terms.push_back(number.value);
    else if (!terms.empty())
      break;
  }
  return terms;
}
optional<long long> placeAsked(const string& t) {
  static const std::map<string, long long> kPlaces = {
      {"پنجم", 5}, {"ششم", 6}, {"هفتم", 7}, {"هشتم", 8}, {"نهم", 9}, {"دهم", 10}, {"بیستم", 20}};
  for (const auto& [word, place] : kPlaces)
    if (has(t, "عدد " + word)) return place;
  return std::nullopt;
}

bool divides(Exact by, Exact n) {
  return n.d == 1 && by.d == 1 && by.n && n.n % by.n == 0;
}
// The numbers after the word «بر»: "بر 3 بخش‌پذیر".
vector<Exact> divisorsIn(const string& t) {
  static const string kBy = " بر ";
  vector<Exact> by;
  for (const Written& number : numbersIn(t))
    if (number.begin >= kBy.size() && t.compare(number.begin - kBy.size(), kBy.size(), kBy) == 0)
      by.push_back(number.value);
  return by;
}

vector<Exact> valuesIn(const string& t) {
  vector<Exact> values;
  for (const Written& number : numbersIn(t)) values.push_back(number.value);
  return values;
}

std::set<string>& usedWordProblems() {
  static std::set<string> used;
  return used;
}

// What a number question asks, worked out from its text; or why it could not be.
optional<Exact> numberAsked(const LessonQuestion& q, string& why) {
  const string t = asciiMath(q.text);
  const vector<Exact> numbers = valuesIn(t);
  if (auto entry = kWordProblems.find(q.text); entry != kWordProblems.end()) {
    usedWordProblems().insert(q.text);
    string computation = entry->second;
    std::replace(computation.begin(), computation.end(), ':', '\\');
    vector<Exact> read;
    auto value = evaluate(computation, std::nullopt, &read);
    for (Exact n : read) {
      const auto same = [&](Exact x) { return x == n || x == Exact(0) - n; };
      if (std::ranges::none_of(numbers, same) && std::ranges::none_of(kKnown, same))
        why = "the computation uses " + std::to_string(n.n) + "/" + std::to_string(n.d) +
              ", which the text does not show";
    }
    if (!value) why = "the computation «" + entry->second + "» does not evaluate";
    return why.empty() ? value : std::nullopt;
  }
  if (has(t, "=")) return equation(t);
  if (has(t, "تخمین"))
    if (auto step = stepIn(t); step)
      if (auto expression = expressionIn(t)) return estimate(*expression, *step);
  if (has(t, "گرد کن") || has(t, "قطع کن"))
    if (auto step = stepIn(t); step && !numbers.empty())
      return has(t, "قطع") ? cutTo(numbers[0], *step) : roundTo(numbers[0], *step);
  if (has(t, "الگو")) {
    const auto terms = patternOf(t);
    if (has(t, "عدد بعدی")) return patternTerm(terms, static_cast<long long>(terms.size()) + 1);
    if (auto place = placeAsked(t)) return patternTerm(terms, *place);
  }
  if (has(t, "چند رقم دارد") && !numbers.empty() && numbers[0].d == 1)
    return Exact(static_cast<long long>(std::to_string(numbers[0].n).size()));
  for (const auto& [scale, size] :
       {std::pair<string, long long>{"میلیارد", 1000000000}, {"میلیون", 1000000}, {"هزار", 1000}})
    if (has(t, "چند " + scale + " است") && !numbers.empty()) return numbers[0] / Exact(size);
  if (has(t, "با رقم")) return numberInWords(t);
  if (has(t, "ارزش مکانی رقم") && numbers.size() == 2) {
    const string digits = std::to_string(numbers[1].n), digit = std::to_string(numbers[0].n);
    if (std::ranges::count(digits, digit[0]) != 1) return std::nullopt;
    long long place = 1;
    for (std::size_t k = digits.size() - 1; k > digits.find(digit[0]); --k) place *= 10;
    return numbers[0] * Exact(place);
  }
  if (has(t, "باقی‌ماندهٔ تقسیم") && numbers.size() == 2)
    return Exact(numbers[0].n % numbers[1].n);
  if (has(t, "#") && has(t, "کوچک‌ترین رقم")) {
    // The box that stands for a digit of a number, not the one the sentence names.
    std::size_t at = t.find('#');
    const auto inNumber = [&](std::size_t i) {
      return (i > 0 && std::isdigit(static_cast<unsigned char>(t[i - 1]))) ||
             (i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1])));
    };
    while (at != string::npos && !inNumber(at)) at = t.find('#', at + 1);
    if (at == string::npos) return std::nullopt;
    const vector<Exact> by = divisorsIn(t);
    for (int digit = 0; digit <= 9; ++digit) {
      string filled = t;
      filled[at] = static_cast<char>('0' + digit);
      std::size_t begin = at;
      while (begin > 0 && std::isdigit(static_cast<unsigned char>(filled[begin - 1]))) --begin;
      std::size_t end = at + 1;
      while (end < filled.size() && std::isdigit(static_cast<unsigned char>(filled[end]))) ++end;
      const Exact n(std::atoll(filled.substr(begin, end - begin).c_str()));
      if (!by.empty() && std::ranges::all_of(by, [&](Exact b) { return divides(b, n); }))
        return Exact(digit);
    }
    return std::nullopt;
  }
  if (has(t, "% از") && has(t, "چند است") && numbers.size() == 2)
    return numbers[0] * numbers[1] / Exact(100);
  if (has(t, "چند درصد است") && numbers.size() == 2) return numbers[0] / numbers[1] * Exact(100);
  if (has(t, "را به صورت") && !numbers.empty()) return numbers[0];
  if (has(t, "چند محور تقارن دارد"))
    if (const Symmetry* shape = shapeAt(t); shape && shape->axes) return Exact(*shape->axes);
  why = "nothing here computes this text; give it a computation in kWordProblems";
  return std::nullopt;
}

string checkNumber(const LessonQuestion& q) {
  string why;
  const auto asked = numberAsked(q, why);
  if (!asked) return why.empty() ? "the text gives no answer that can be worked out" : why;
  std::ostringstream wrong;
  for (const string& answer : q.answers)
    if (auto given = valueOf(answer); !given || !(*given == *asked))
      wrong << "the answer " << answer << " is not " << *asked << "; ";
  // A text that asks for a mixed number or a fraction is answered in that form.
  if (has(q.text, "عدد مخلوط") && !has(q.answers.front(), " "))
    wrong << "the answer is no mixed number";
  if (has(q.text, "به صورت کسر") && !has(q.answers.front(), "/"))
    wrong << "the answer is no fraction";
  return wrong.str();
}

// The right option and none of the wrong ones satisfies `fits`.
string onlyRightFits(const LessonQuestion& q, auto fits) {
  std::ostringstream wrong;
  if (!fits(q.right)) wrong << "the right option «" << q.right << "» does not fit; ";
  for (const string& option : q.wrong)
    if (fits(option)) wrong << "the wrong option «" << option << "» fits too; ";
  return wrong.str();
}

// An option fits when its score is below every other option's.
auto best(const LessonQuestion& q, auto score) {
  return [&q, score](const string& option) {
    vector<string> options = q.wrong;
    options.push_back(q.right);
    auto mine = valueOf(option);
    return mine && std::ranges::all_of(options, [&](const string& other) {
             auto theirs = valueOf(other);
             return other == option || (theirs && score(*mine) < score(*theirs));
           });
  };
}

string checkChoice(const LessonQuestion& q) {
  const string t = asciiMath(q.text);
  const vector<Exact> numbers = valuesIn(t);
  auto equalTo = [](optional<Exact> target) {
    return [target](const string& option) {
      auto value = valueOf(option);
      return target && value && *value == *target;
    };
  };
  if (has(t, "#")) {
    const auto sides = splitOn(mathRunAround(t, t.find('#')), "#");
    auto a = sides.size() == 2 ? valueOf(sides[0]) : std::nullopt;
    auto b = sides.size() == 2 ? valueOf(sides[1]) : std::nullopt;
    if (!a || !b) return "no two numbers to compare around □";
    const string sign = *a < *b ? "<" : *b < *a ? ">" : "=";
    return onlyRightFits(q, [&](const string& option) { return option == sign; });
  }
  if (has(t, "بخش‌پذیر")) {
    const vector<Exact> by = divisorsIn(t);
    const bool not_ = has(t, "نیست");
    if (by.empty()) return "no divisor in the text";
    return onlyRightFits(q, [&](const string& option) {
      auto value = valueOf(option);
      const bool all =
          value && std::ranges::all_of(by, [&](Exact b) { return divides(b, *value); });
      return value && (not_ ? !all : all);
    });
  }
  if (has(t, "الگو") && has(t, "می‌آید")) {
    const auto terms = patternOf(t);
    return onlyRightFits(q, [&](const string& option) {
      auto value = valueOf(option);
      for (long long place = 1; value && place < 1000; ++place)
        if (auto term = patternTerm(terms, place); term && *term == *value) return true;
      return false;
    });
  }
  if (has(t, "«")) return onlyRightFits(q, equalTo(numberInWords(t)));
  if (has(t, "با گرد کردن به نزدیک‌ترین") && has(t, "می‌شود")) {
    auto step = stepIn(t);
    if (!step || numbers.empty()) return "no step or no result in the text";
    return onlyRightFits(q, [&](const string& option) {
      auto value = valueOf(option);
      return value && roundTo(*value, *step) == numbers.back();
    });
  }
  if (has(t, "گرد کن") || has(t, "قطع کن")) {
    auto step = stepIn(t);
    if (!step || numbers.empty()) return "no step or no number in the text";
    return onlyRightFits(
        q, equalTo(has(t, "قطع") ? cutTo(numbers[0], *step) : roundTo(numbers[0], *step)));
  }
  if (has(t, "حاصل ")) {
    auto expression = expressionIn(t);
    auto value = expression ? evaluate(*expression) : std::nullopt;
    if (!value) return "no expression after «حاصل»";
    if (!has(t, "نزدیک‌تر")) return onlyRightFits(q, equalTo(value));
    return onlyRightFits(q, best(q, [&](Exact v) { return v < *value ? *value - v : v - *value; }));
  }
  static const string kWith = "با ", kThan = "از ";
  for (const char* same : {" مساوی است", " برابر است"})
    if (const auto at = t.find(same), with = t.find(kWith); at != string::npos && with < at) {
      const auto from = with + kWith.size();
      return onlyRightFits(q, equalTo(valueOf(t.substr(from, at - from))));
    }
  const bool more = has(t, "بزرگ‌تر است") || has(t, "بیشتر است");
  const bool less = has(t, "کوچک‌تر است") || has(t, "کمتر است");
  if (more || less) {
    const auto than = t.find(kThan);
    if (than != string::npos) {
      const string rest = t.substr(than + kThan.size());
      const auto end = rest.find(more ? (has(t, "بیشتر") ? " بیشتر" : " بزرگ‌تر")
                                      : (has(t, "کمتر") ? " کمتر" : " کوچک‌تر"));
      auto bound = valueOf(rest.substr(0, end));
      if (!bound) return "no number to compare with";
      return onlyRightFits(q, [&](const string& option) {
        auto value = valueOf(option);
        return value && (more ? *bound < *value : *value < *bound);
      });
    }
    return onlyRightFits(q, best(q, [&](Exact v) { return more ? Exact(0) - v : v; }));
  }
  if (has(t, "محور تقارن دارد") && has(t, "دقیقاً") && !numbers.empty())
    return onlyRightFits(q, [&](const string& option) {
      const Symmetry* shape = shapeAt(option);
      return shape && shape->axes && Exact(*shape->axes) == numbers[0];
    });
  if (has(t, "مرکز تقارن")) {
    const bool without = has(t, "مرکز تقارن ندارد");
    return onlyRightFits(q, [&](const string& option) {
      const Symmetry* shape = shapeAt(option);
      return shape && shape->centre != without;
    });
  }
  if (has(t, "طول ") && has(t, "عرض ") && has(t, "کجا") && numbers.size() == 2) {
    const string where = numbers[0] == 0 && numbers[1] == 0 ? "در مبدأ"
                         : numbers[0] == 0                  ? "روی محور عمودی"
                         : numbers[1] == 0                  ? "روی محور افقی"
                                                            : "";
    return onlyRightFits(q, [&](const string& option) { return option == where; });
  }
  return "nothing here works out what this choice asks";
}

string checkOrder(const LessonQuestion& q) {
  const string t = asciiMath(q.text);
  static const char* kRising[] = {"کوچک به بزرگ", "کوتاه به بلند", "سبک به سنگین", "کم به زیاد",
                                  "نزدیک به دور"};
  if (std::ranges::none_of(kRising, [&](const char* way) { return has(t, way); }))
    return "the text says no order from less to more";
  auto value = [&](const string& tile) -> optional<Exact> {
    if (has(t, "محور تقارن")) {
      const Symmetry* shape = shapeAt(tile);
      return shape && shape->axes ? optional(Exact(*shape->axes)) : std::nullopt;
    }
    if (has(t, "از خط عمودی")) {
      auto line = valuesIn(t), at = valuesIn(asciiMath(tile));
      if (line.size() != 1 || at.size() != 1) return std::nullopt;
      return line[0] < at[0] ? at[0] - line[0] : line[0] - at[0];
    }
    return valueOf(tile);
  };
  vector<string> sortedTiles = q.tiles, sortedOrder = q.order;
  std::ranges::sort(sortedTiles);
  std::ranges::sort(sortedOrder);
  if (sortedTiles != sortedOrder) return "the order is not the tiles";
  for (std::size_t i = 0; i < q.order.size(); ++i) {
    auto v = value(q.order[i]);
    if (!v) return "no value for the tile «" + q.order[i] + "»";
    if (i > 0 && !(*value(q.order[i - 1]) < *v))
      return "«" + q.order[i - 1] + "» is not less than «" + q.order[i] + "»";
  }
  return {};
}

// What a picture shows, as the question's text asks about it; and what a word says.
optional<vector<Exact>> pictureValue(const string& picture, const string& t) {
  std::istringstream words(picture);
  string kind;
  words >> kind;
  vector<string> rest;
  for (string w; words >> w;) rest.push_back(w);
  if ((kind == "fraction-bars" || kind == "fraction-circles") && rest.size() == 1)
    if (auto v = evaluate(rest[0])) return vector{*v};
  if (kind == "number-line" && rest.size() == 4 && rest[2] == "mark")
    if (auto v = evaluate(rest[3])) return vector{*v};
  if (kind == "grid" && rest.size() == 3) {
    const auto open = rest[2].find('('), comma = rest[2].find(',');
    auto x = evaluate(rest[2].substr(open + 1, comma - open - 1));
    auto y = evaluate(rest[2].substr(comma + 1, rest[2].size() - comma - 2));
    if (x && y) return vector{*x, *y};
  }
  if (kind == "shape") {
    vector<Exact> m;
    for (std::size_t i = 1; i < rest.size(); ++i)
      if (auto v = evaluate(rest[i])) m.push_back(*v);
    const string shape = rest.empty() ? "" : rest[0];
    const Exact pi(314, 100);
    if (has(t, "محور") && kShapeOfPicture.contains(shape))
      if (auto axes = shapeAt(kShapeOfPicture.at(shape))->axes) return vector{Exact(*axes)};
    if (has(t, "مساحت")) {
      if (shape == "rectangle" && m.size() == 2) return vector{m[0] * m[1]};
      if (shape == "square" && m.size() == 1) return vector{m[0] * m[0]};
      if (shape == "triangle" && m.size() == 2) return vector{m[0] * m[1] / Exact(2)};
      if (shape == "parallelogram" && m.size() == 2) return vector{m[0] * m[1]};
      if (shape == "circle" && m.size() == 1) return vector{m[0] * m[0] * pi};
    }
    if (has(t, "محیط")) {
      if (shape == "rectangle" && m.size() == 2) return vector{Exact(2) * (m[0] + m[1])};
      if (shape == "square" && m.size() == 1) return vector{Exact(4) * m[0]};
      if (shape == "circle" && m.size() == 1) return vector{Exact(2) * m[0] * pi};
    }
    if (has(t, "حجم")) {
      if (shape == "cube" && m.size() == 1) return vector{m[0] * m[0] * m[0]};
      if (shape == "box" && m.size() == 3) return vector{m[0] * m[1] * m[2]};
    }
  }
  return std::nullopt;
}
optional<vector<Exact>> wordValue(const string& word, const string& t) {
  const string w = asciiMath(word);
  if (const auto parts = splitOn(w, " و "); parts.size() == 2) {
    auto x = evaluate(parts[0]), y = evaluate(parts[1]);
    if (x && y) return vector{*x, *y};
  }
  auto v = valueOf(word);
  if (!v) return std::nullopt;
  if (has(t, "نزدیک‌ترین ده")) return vector{roundTo(*v, 10)};
  return vector{*v};
}

string checkMatch(const LessonQuestion& q) {
  const string t = asciiMath(q.text);
  std::ostringstream wrong;
  for (const auto& [word, picture] : q.pairs) {
    auto w = wordValue(word, t);
    if (!w) {
      wrong << "no value for the word «" << word << "»; ";
      continue;
    }
    for (const auto& [other, otherPicture] : q.pairs) {
      auto p = pictureValue(otherPicture, t);
      if (!p)
        wrong << "no value for the picture «" << otherPicture << "»; ";
      else if ((*p == *w) != (other == word))
        wrong << "«" << word << "» " << (other == word ? "is not" : "is also") << " «"
              << otherPicture << "»; ";
    }
  }
  return wrong.str();
}

string check(const LessonQuestion& q) {
  if (q.kind == "number") return checkNumber(q);
  if (q.kind == "choice") return checkChoice(q);
  if (q.kind == "order") return checkOrder(q);
  if (q.kind == "match") return checkMatch(q);
  return "unknown kind " + q.kind;
}

const vector<LessonQuestion>& mathematicsQuestions() {
  static const auto kAll = [] {
    vector<LessonQuestion> all;
    for (int lesson = 1; lesson <= 7; ++lesson)
      for (LessonQuestion& q : readQuestions(std::filesystem::path(G6_MATH_LESSONS) /
                                             ("f" + std::to_string(lesson) + ".lesson")))
        all.push_back(std::move(q));
    return all;
  }();
  return kAll;
}

TEST(MathLessonAnswers, EveryQuestionIsAnsweredAsItsTextAsks) {
  ASSERT_GE(mathematicsQuestions().size(), 7u * 25u);
  std::map<string, int> kinds;
  for (const LessonQuestion& q : mathematicsQuestions()) {
    ++kinds[q.kind];
    EXPECT_EQ(check(q), "") << q.where << ": " << q.text;
  }
  for (const char* kind : {"number", "choice", "order", "match"}) EXPECT_GT(kinds[kind], 0) << kind;
}

TEST(MathLessonAnswers, EveryWordProblemComputationBelongsToAQuestion) {
  for (const LessonQuestion& q : mathematicsQuestions()) check(q);
  for (const auto& [text, computation] : kWordProblems)
    EXPECT_TRUE(usedWordProblems().contains(text)) << "no question reads «" << text << "»";
}

// The check itself: with any answer made wrong, every question fails it.
TEST(MathLessonAnswers, AWrongAnswerIsNoticed) {
  for (LessonQuestion q : mathematicsQuestions()) {
    if (q.kind == "number") {
      for (string& answer : q.answers) {
        std::ostringstream more;
        more << *valueOf(answer) + Exact(1);
        answer = more.str();
      }
    } else if (q.kind == "choice") {
      std::swap(q.right, q.wrong[0]);
    } else if (q.kind == "order") {
      std::swap(q.order[0], q.order[1]);
    } else if (q.kind == "match") {
      const string first = q.pairs[0].second;
      for (std::size_t i = 0; i + 1 < q.pairs.size(); ++i)
        q.pairs[i].second = q.pairs[i + 1].second;
      q.pairs.back().second = first;
    }
    EXPECT_NE(check(q), "") << q.where << ": " << q.text;
  }
}

// The reading of the mathematics, on the forms the lessons write.
TEST(MathText, ReadsWhatTheLessonsWrite) {
  struct Case {
    const char* text;
    optional<Exact> value;
  };
  const Case cases[] = {
      {"۲ ۱/۳", Exact(7, 3)},   {"۳/۴ ÷ ۳/۸", Exact(2)},   {"۵ − ۱٫۳۵", Exact(365, 100)},
      {"−۶", Exact(-6)},        {"(۲ + ۸) ÷ ۲", Exact(5)}, {"۱ ۱/۲ × ۲/۳", Exact(1)},
      {"۲ + ۳ × ۴", Exact(14)}, {"۸ − ۳ − ۲", Exact(3)},   {"۲ ÷ ۰", std::nullopt},
      {"۲ +", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = evaluate(asciiMath(c.text));
    EXPECT_EQ(value.has_value(), c.value.has_value()) << c.text;
    if (value && c.value) {
      EXPECT_EQ(*value, *c.value) << c.text;
    }
  }
  EXPECT_EQ(roundTo(Exact(45500), 1000), Exact(46000));
  EXPECT_EQ(roundTo(Exact(995), 10), Exact(1000));
  EXPECT_EQ(cutTo(Exact(789, 100), Exact(1, 10)), Exact(78, 10));
  EXPECT_EQ(equation(asciiMath("۴/۶ = ۱۰/؟")), Exact(15));
  EXPECT_EQ(equation(asciiMath("۰٫۴ = ؟/۵")), Exact(2));
}

}  // namespace
}  // namespace g6test
