/*
 * Makes the maths questions from random draws. Each question function draws its numbers, usually
 * picked so that the answer comes out even, works out the answer and hands both to the helper for
 * its answer kind: number(), comparison(), ordered() or matched(). The table at the end ties each
 * form's key and kind to its function, and mathForms() gives it out. The numbers come only from
 * the Draw passed in, so adding, removing or reordering a draw changes the questions that a given
 * seed produces.
 */
#include "tools/make-content/math_questions.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {

namespace {

std::string fa(int n) {
  return persianNumber(n);
}

// The answer as the keypad sends it: "3/4" in lowest terms, "5" for a whole number.
std::string fractionAnswer(int numerator, int denominator) {
  // std::gcd is never negative, so the signs survive the division: 10/8 has the common divisor 2
  // and becomes "5/4", while 5/5 becomes 1/1 and is sent as "1". The denominator must not be 0.
  const int common = std::gcd(numerator, denominator);
  numerator /= common, denominator /= common;
  // A minus sign belongs in front of the numerator, and the test for a whole number below looks
  // for a denominator of +1.
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  if (denominator == 1) return std::to_string(numerator);
  return std::to_string(numerator) + "/" + std::to_string(denominator);
}

// "12.5" for 125 tenths; trailing zeros dropped, "3" for 300 hundredths.
std::string decimalAnswer(int value, int places) {
  int scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  // Whole part and fraction are both taken from the absolute value, and the sign is put back at
  // the end. Otherwise -5 tenths would lose its minus, as its whole part is 0; this way it gives
  // "-0.5".
  std::string text = std::to_string(std::abs(value) / scale);
  std::string fraction = std::to_string(std::abs(value) % scale);
  // Puts back the leading zeros that to_string leaves out: 305 hundredths split into "3" and "5",
  // and the padding makes "3.05" rather than "3.5". `places` must be at least 1, or the unsigned
  // subtraction wraps round.
  fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return (value < 0 ? "-" : "") + text;
}

// Swaps only the ASCII digits and the point; other characters, such as a minus sign, pass through
// as they are.
std::string persianDigits(const std::string& ascii) {
  std::string text;
  for (char c : ascii) {
    if (c >= '0' && c <= '9')
      text += fa(c - '0');
    else if (c == '.')
      text += "٫";
    else
      text += c;
  }
  return text;
}

// Common ending of the questions answered with a typed number. The answer is kept in plain digits,
// apart from the prompt's Persian ones. `form` repeats the key of the function's row in kForms, so
// the two have to be changed together.
Question number(const char* form, std::string prompt, std::string answer, std::string hint) {
  Question q;
  q.kind = AnswerKind::Number;
  q.form = form;
  q.prompt = std::move(prompt);
  q.answer = std::move(answer);
  q.hint = std::move(hint);
  return q;
}

// A fraction below 1 whose denominator is drawn from `denominators`.
std::pair<int, int> properFraction(Draw& draw, std::initializer_list<int> denominators) {
  // The list must not be empty, and each denominator must be at least 2 to leave room for a
  // numerator. The fraction is not reduced, so 2/4 can come out as well as 1/2.
  const int d = *(denominators.begin() + draw.below(static_cast<int>(denominators.size())));
  return {draw.between(1, d - 1), d};
}

// Shared by the questions that add, subtract, compare or take a part of a number. Two of these
// multiply to 144 at most, so the cross products stay small.
constexpr std::initializer_list<int> kDenominators = {2, 3, 4, 5, 6, 8, 10, 12};

// --- fractions ---

Question addSameDenominator(Draw& draw) {
  const int n = draw.between(5, 12);
  // Each fraction is below 1 but the sum need not be: with n = 5, 4 and 3 give "7/5", and 4 and 1
  // give the whole number "1".
  const int a = draw.between(1, n - 1), b = draw.between(1, n - 1);
  return number("f_add_same",
                "جمع کن: " + leftToRight(faFraction(a, n) + " + " + faFraction(b, n) + " = ?"),
                fractionAnswer(a + b, n),
                "مخرج‌ها یکی است: صورت‌ها را با هم جمع کن.");
}

Question addFractions(Draw& draw) {
  auto [a, b] = properFraction(draw, kDenominators);
  // The second fraction is redrawn while the denominators are equal, because the hint asks the
  // pupil to find a common one. For 1/2 + 3/4 the answer is (1 * 4 + 3 * 2) / (2 * 4) = 10/8, sent
  // as "5/4".
  auto [c, d] = properFraction(draw, kDenominators);
  while (d == b) std::tie(c, d) = properFraction(draw, kDenominators);
  return number(
      "f_add",
      "حاصل جمع دو کسر را بنویس: " +
          leftToRight(faFraction(a, b) + " + " + faFraction(c, d) + " = ?"),
      fractionAnswer(a * d + c * b, b * d),
      "اول مخرج‌ها را یکی کن، بعد صورت‌ها را جمع کن.");
}

Question subtractFractions(Draw& draw) {
  auto [a, b] = properFraction(draw, kDenominators);
  auto [c, d] = properFraction(draw, kDenominators);
  // Cross products compare the fractions without rounding. Both are redrawn until the first is
  // strictly larger, so the answer is above 0: 3/4 and 1/6 pass with 18 against 4 and give 14/24,
  // sent as "7/12".
  while (a * d <= c * b) {
    std::tie(a, b) = properFraction(draw, kDenominators);
    std::tie(c, d) = properFraction(draw, kDenominators);
  }
  return number(
      "f_sub", "تفریق کن: " + leftToRight(faFraction(a, b) + " - " + faFraction(c, d) + " = ?"),
      fractionAnswer(a * d - c * b, b * d),
      "کسرها را هم‌مخرج کن و صورت دوم را از صورت اول کم "
      "کن.");
}

Question multiplyFractions(Draw& draw) {
  auto [a, b] = properFraction(draw, {2, 3, 4, 5, 6, 7});
  auto [c, d] = properFraction(draw, {2, 3, 4, 5, 6, 7});
  // The answer is reduced even though the hint stops at multiplying: 2/3 × 3/4 is 6/12 and is sent
  // as "1/2".
  return number("f_mul",
                "ضرب کن: " + leftToRight(faFraction(a, b) + " × " + faFraction(c, d) + " = ?"),
                fractionAnswer(a * c, b * d), "صورت را در صورت و مخرج را در مخرج ضرب کن.");
}

Question fractionOf(Draw& draw) {
  auto [a, b] = properFraction(draw, kDenominators);
  // A multiple of the denominator, so that the division in the answer is exact: 3/4 with a factor
  // of 5 asks about 20, and 20 / 4 * 3 = 15.
  const int whole = b * draw.between(2, 12);
  return number("f_of",
                leftToRight(faFraction(a, b)) + " از " + fa(whole) + " چند می‌شود؟",
                std::to_string(whole / b * a), "عدد را بر مخرج تقسیم کن و حاصل را در صورت ضرب کن.");
}

Question fractionOfAClass(Draw& draw) {
  auto [a, b] = properFraction(draw, {2, 3, 4, 5, 6});
  // The class is a multiple of the denominator, so the answer is a whole number of pupils: 2/3 of
  // 15 is 10.
  const int pupils = b * draw.between(3, 7);
  return number("f_of_class",
                "کلاس ما " + fa(pupils) + " دانش‌آموز دارد و " +
                    leftToRight(faFraction(a, b)) +
                    " آن‌ها عینک دارند. چند نفر عینک دارند؟",
                std::to_string(pupils / b * a), "تعداد را بر مخرج تقسیم کن و در صورت ضرب کن.");
}

Question missingNumerator(Draw& draw) {
  auto [a, b] = properFraction(draw, {2, 3, 4, 5, 6, 7, 8});
  // The shown denominator is multiplied by the same factor as the hidden numerator: 3/4 with a
  // factor of 5 asks 3/4 = ?/20 and expects 15.
  const int times = draw.between(2, 9);
  return number("f_equal",
                "به جای علامت سؤال چه عددی می‌آید؟ " +
                    leftToRight(faFraction(a, b) + " = ?/" + fa(b * times)),
                std::to_string(a * times),
                "مخرج در چه عددی ضرب شده است؟ صورت را هم در همان ضرب کن.");
}

// --- decimals ---

Question addDecimals(Draw& draw) {
  // Both are tenths, from 1.1 to 9.9, and are added as integers to avoid rounding: 37 + 43 = 80
  // tenths, sent as "8" without the zero.
  const int a = draw.between(11, 99), b = draw.between(11, 99);
  return number("d_add",
                "جمع کن: " + leftToRight(faDecimal(a, 1) + " + " + faDecimal(b, 1) + " = ?"),
                decimalAnswer(a + b, 1), "ممیزها را زیر هم بنویس و مثل عددهای معمولی جمع کن.");
}

Question subtractDecimals(Draw& draw) {
  // `b` stops 101 below `a`, so the difference is at least 1.01. The smallest `a`, 300, still
  // leaves 101 to 199 to draw from.
  const int a = draw.between(300, 999), b = draw.between(101, a - 101);
  return number("d_sub",
                "تفریق کن: " + leftToRight(faDecimal(a, 2) + " - " + faDecimal(b, 2) + " = ?"),
                decimalAnswer(a - b, 2), "ممیزها را زیر هم بنویس و رقم به رقم کم کن.");
}

Question decimalTimesPowerOfTen(Draw& draw) {
  const int a = draw.between(101, 999);
  // The product stays in hundredths: 1.25 × 10 is 1250 of them, sent as "12.5", and 1.25 × 100 is
  // 12500, sent as "125".
  const int power = draw.below(2) ? 100 : 10;
  return number("d_times_ten",
                "ضرب کن: " + leftToRight(faDecimal(a, 2) + " × " + fa(power) + " = ?"),
                decimalAnswer(a * power, 2),
                "در ضرب در ۱۰ ممیز یک رقم و در ضرب در ۱۰۰ دو رقم به راست "
                "می‌رود.");
}

Question pencilPrices(Draw& draw) {
  // The price is in tenths of a thousand tomans: 25 stands for 2.5 thousand, and four pencils make
  // 100 tenths, sent as "10".
  const int price = draw.between(11, 49), count = draw.between(2, 6);
  return number("d_money",
                "هر مداد " + faDecimal(price, 1) + " هزار تومان است. " + fa(count) +
                    " مداد چند هزار تومان می‌شود؟",
                decimalAnswer(price * count, 1), "قیمت یک مداد را در تعداد مدادها ضرب کن.");
}

// --- percentages ---

Question percentOf(Draw& draw) {
  // The number given to draw.below() is this list's length; change them together. Percentages have
  // to be multiples of 5 for the division by 100 to be exact.
  static constexpr int kPercents[] = {10, 20, 25, 30, 40, 50, 75};
  const int p = kPercents[draw.below(7)];
  // A multiple of 20 times a multiple of 5 divides by 100 without a remainder: 75 percent of 60 is
  // 4500 / 100 = 45.
  const int whole = 20 * draw.between(2, 30);
  return number("p_of", leftToRight(fa(p) + "٪") + " از " + fa(whole) + " چند می‌شود؟",
                std::to_string(whole * p / 100), "عدد را بر ۱۰۰ تقسیم کن و در درصد ضرب کن.");
}

Question discount(Draw& draw) {
  static constexpr int kPercents[] = {5, 10, 15, 20, 25, 30};
  const int p = kPercents[draw.below(6)];
  // Prices run from 40000 to 180000 in steps of 20000, so dividing by 100 first, as the hint says,
  // loses nothing: 15 percent of 60000 is 600 * 15 = 9000.
  const int price = 1000 * (20 * draw.between(2, 9));
  return number(
      "p_discount",
      "کیفی " + fa(price) + " تومان است و " + fa(p) + " درصد تخفیف دارد. تخفیف آن چند تومان است؟",
      std::to_string(price / 100 * p), "قیمت را بر ۱۰۰ تقسیم کن و در درصد تخفیف ضرب کن.");
}

Question whatPercent(Draw& draw) {
  static constexpr int kPercents[] = {10, 20, 25, 40, 50, 60, 75, 80};
  const int p = kPercents[draw.below(8)];
  // The percentage is drawn and the part worked out from it. The part must be a whole number, or
  // the prompt would show a rounded one that no longer matches `p`: 75 percent of 40 is shown as
  // 30 out of 40.
  const int whole = 20 * draw.between(1, 10);
  return number("p_part", fa(whole * p / 100) + " از " + fa(whole) + " چند درصد است؟",
                std::to_string(p), "کسر جزء به کل را بساز و آن را به صورت ۱۰۰ تایی بنویس.");
}

// --- ratio ---

Question classRatio(Draw& draw) {
  // One factor scales both sides, so the answer is whole: a ratio of 2 to 3 with a factor of 4
  // shows 8 boys and expects 12 girls. The ratio need not be in lowest terms.
  const int boys = draw.between(2, 5), girls = draw.between(2, 5), times = draw.between(2, 6);
  return number("r_class",
                "در یک کلاس نسبت پسرها به دخترها " + fa(boys) + " به " + fa(girls) + " است. اگر " +
                    fa(boys * times) + " پسر باشند، چند دختر هستند؟",
                std::to_string(girls * times),
                "تعداد پسرها چند برابر شده است؟ دخترها هم "
                "همان‌قدر.");
}

Question recipe(Draw& draw) {
  // The prompt shows cakes * eggs, which makes the eggs for one cake a whole number. `more` starts
  // above the largest `cakes`, so the question asks for a bigger batch: 6 eggs for 3 cakes become
  // 14 for 7.
  const int cakes = draw.between(2, 4), eggs = draw.between(2, 4), more = draw.between(5, 9);
  return number("r_recipe",
                "برای " + fa(cakes) + " کیک " + fa(cakes * eggs) +
                    " تخم‌مرغ لازم است. برای " + fa(more) +
                    " کیک چند تخم‌مرغ لازم است؟",
                std::to_string(more * eggs),
                "اول ببین برای یک کیک چند تخم‌مرغ لازم است.");
}

Question speed(Draw& draw) {
  // The speed is drawn first and the distance made from it, so the pupil's division has no
  // remainder: 3 hours at 15 show 45 kilometres.
  const int hours = draw.between(2, 5), perHour = draw.between(8, 25);
  return number("r_speed",
                "دوچرخه‌سواری در " + fa(hours) + " ساعت " + fa(hours * perHour) +
                    " کیلومتر می‌رود. او در هر ساعت چند کیلومتر "
                    "می‌رود؟",
                std::to_string(perHour),
                "کل راه را بر تعداد ساعت‌ها تقسیم کن.");
}

Question mapScale(Draw& draw) {
  const int km = draw.between(2, 9), cm = draw.between(3, 12);
  return number("r_map",
                "روی یک نقشه هر سانتی‌متر " + fa(km) + " کیلومتر است. " +
                    fa(cm) + " سانتی‌متر روی نقشه چند کیلومتر است؟",
                std::to_string(km * cm),
                "سانتی‌مترها را در مقیاس نقشه ضرب کن.");
}

// --- negative numbers ---

Question addNegative(Draw& draw) {
  // The answer can fall on either side of zero or on it: (-7) + 4 is -3, while (-4) + 9 is 5.
  const int a = draw.between(2, 15), b = draw.between(1, 15);
  return number("n_add", "حاصل را بنویس: " + leftToRight("(" + fa(-a) + ") + " + fa(b) + " = ?"),
                std::to_string(b - a), "روی محور اعداد از منفی شروع کن و به راست برو.");
}

Question subtractPastZero(Draw& draw) {
  // `b` is at least one more than `a`, so the answer is below zero as the hint promises: 4 - 11 =
  // -7.
  const int a = draw.between(1, 9), b = draw.between(a + 1, 18);
  return number("n_sub", "حاصل را بنویس: " + leftToRight(fa(a) + " - " + fa(b) + " = ?"),
                std::to_string(a - b),
                "از صفر هم رد می‌شوی: جواب منفی است.");
}

Question temperature(Draw& draw) {
  // The warming may be smaller than the cold, so noon can still be below zero: -8 with 5 degrees
  // more gives -3.
  const int cold = draw.between(2, 12), warmer = draw.between(3, 20);
  return number("n_temp",
                "دمای هوا صبح " + leftToRight(fa(-cold)) + " درجه بود و تا ظهر " + fa(warmer) +
                    " درجه گرم‌تر شد. دمای ظهر چند درجه است؟",
                std::to_string(warmer - cold),
                "از دمای صبح به اندازه‌ی گرم شدن بالا برو.");
}

Question numberLine(Draw& draw) {
  // The fewest steps, 5, exceed the highest start, 4, so the walk ends left of zero each time,
  // between -18 and -1.
  const int from = draw.between(-6, 4), steps = draw.between(5, 12);
  return number("n_line",
                "روی محور اعداد از " + leftToRight(fa(from)) + " به اندازه‌ی " +
                    fa(steps) +
                    " واحد به چپ می‌رویم. به چه عددی می‌رسیم؟",
                std::to_string(from - steps), "رفتن به چپ یعنی کم کردن.");
}

// --- area and perimeter ---

Question rectangleArea(Draw& draw) {
  const int a = draw.between(3, 15), b = draw.between(2, 12);
  return number("a_rect_area",
                "مساحت مستطیلی به طول " + fa(a) + " و عرض " + fa(b) +
                    " سانتی‌متر چند سانتی‌متر مربع است؟",
                std::to_string(a * b), "مساحت مستطیل: طول × عرض");
}

Question rectanglePerimeter(Draw& draw) {
  const int a = draw.between(3, 20), b = draw.between(2, 15);
  return number("a_rect_perimeter",
                "محیط مستطیلی به طول " + fa(a) + " و عرض " + fa(b) + " متر چند متر است؟",
                std::to_string(2 * (a + b)), "محیط مستطیل: (طول + عرض) × ۲");
}

Question squareSide(Draw& draw) {
  // The side is drawn and the perimeter shown, so dividing by 4 is exact: a side of 7 shows 28.
  const int side = draw.between(3, 25);
  return number(
      "a_square_side",
      "محیط یک مربع " + fa(4 * side) +
          " سانتی‌متر است. هر ضلع آن چند سانتی‌متر است؟",
      std::to_string(side), "مربع چهار ضلع برابر دارد: محیط را بر ۴ تقسیم کن.");
}

Question triangleArea(Draw& draw) {
  // Half of base times height, counted in tenths, is the product times 5. This keeps the half
  // without floating point: 5 and 3 give 75 tenths, "7.5", and 4 and 3 give 60, "6".
  const int base = draw.between(3, 16), height = draw.between(2, 12);
  return number("a_triangle",
                "مساحت مثلثی با قاعده‌ی " + fa(base) + " و ارتفاع " +
                    fa(height) +
                    " سانتی‌متر چند سانتی‌متر مربع است؟",
                decimalAnswer(base * height * 5, 1), "مساحت مثلث: قاعده × ارتفاع ÷ ۲");
}

Question parallelogramArea(Draw& draw) {
  const int base = draw.between(4, 15), height = draw.between(3, 11);
  return number("a_parallelogram",
                "مساحت متوازی‌الاضلاعی با قاعده‌ی " + fa(base) +
                    " و ارتفاع " + fa(height) + " متر چند متر مربع است؟",
                std::to_string(base * height),
                "مساحت متوازی‌الاضلاع: قاعده × ارتفاع");
}

Question circlePerimeter(Draw& draw) {
  // Pi counts as 314 hundredths, the value named in the prompt, so the answer is exact: a diameter
  // of 5 gives 1570 hundredths, sent as "15.7".
  const int diameter = draw.between(2, 10);
  return number("a_circle",
                "محیط دایره‌ای به قطر " + fa(diameter) +
                    " سانتی‌متر چند سانتی‌متر است؟ (عدد پی را " +
                    faDecimal(314, 2) + " بگیر)",
                decimalAnswer(diameter * 314, 2), "محیط دایره: قطر × ۳٫۱۴");
}

// --- angles ---

Question supplement(Draw& draw) {
  // The range is symmetric about 90, so the other angle also lies between 20 and 160.
  const int angle = draw.between(20, 160);
  return number(
      "g_supplement", "دو زاویه مکمل یکدیگرند. یکی " + fa(angle) + " درجه است. دیگری چند درجه است؟",
      std::to_string(180 - angle), "جمع دو زاویه‌ی مکمل ۱۸۰ درجه است.");
}

Question complement(Draw& draw) {
  const int angle = draw.between(10, 80);
  return number(
      "g_complement", "دو زاویه متمم یکدیگرند. یکی " + fa(angle) + " درجه است. دیگری چند درجه است؟",
      std::to_string(90 - angle), "جمع دو زاویه‌ی متمم ۹۰ درجه است.");
}

Question triangleAngle(Draw& draw) {
  // The upper bound leaves at least 30 degrees for the third angle: with a = 90, `b` is 20 to 60,
  // and the third is 30 to 70.
  const int a = draw.between(30, 90), b = draw.between(20, 150 - a);
  return number("g_triangle",
                "دو زاویه‌ی یک مثلث " + fa(a) + " و " + fa(b) +
                    " درجه‌اند. زاویه‌ی سوم چند درجه است؟",
                std::to_string(180 - a - b),
                "جمع زاویه‌های مثلث ۱۸۰ درجه است.");
}

Question quadrilateralAngle(Draw& draw) {
  // The three add up to between 190 and 350, which leaves 10 to 170 degrees for the fourth.
  const int a = draw.between(60, 120), b = draw.between(60, 120), c = draw.between(70, 110);
  return number("g_quadrilateral",
                "سه زاویه‌ی یک چهارضلعی " + fa(a) + " و " + fa(b) + " و " +
                    fa(c) +
                    " درجه‌اند. زاویه‌ی چهارم چند درجه است؟",
                std::to_string(360 - a - b - c),
                "جمع زاویه‌های چهارضلعی ۳۶۰ درجه است.");
}

// --- choices ---

const std::string kLarger = "بزرگ‌تر است";
// The three labels must differ from one another: comparison() finds the wrong answers by leaving
// out the label equal to the right one, and needs two to remain.
const std::string kSmaller = "کوچک‌تر است";
const std::string kEqual = "برابر است";

// `sign` is that of first minus second: positive makes "larger" right, negative "smaller" and 0
// "equal". The other two labels become the wrong choices.
Question comparison(const char* form, const std::string& first, const std::string& second, int sign,
                    std::string hint, Draw& draw) {
  Question q;
  q.kind = AnswerKind::Choice;
  q.form = form;
  q.prompt = leftToRight(first) + " در مقایسه با " + leftToRight(second) + " چگونه است؟";
  q.hint = std::move(hint);
  const std::string& right = sign > 0 ? kLarger : sign < 0 ? kSmaller : kEqual;
  std::vector<std::string> others;
  for (const std::string* choice : {&kLarger, &kSmaller, &kEqual})
    if (*choice != right) others.push_back(*choice);
  placeChoices(q, right, others[0], others[1], draw);
  return q;
}

int signOf(long long value) {
  // The comparisons count as 1 or 0, so -5 gives 0 - 1 = -1, and 0 gives 0.
  return (value > 0) - (value < 0);
}

Question compareFractions(Draw& draw) {
  // Different denominators do not rule out equal values: 1/2 and 2/4 can meet, and then "equal" is
  // the right answer. For 2/3 and 3/4 the sign is that of 8 - 9, so the first is smaller.
  auto [a, b] = properFraction(draw, kDenominators);
  auto [c, d] = properFraction(draw, kDenominators);
  while (d == b) std::tie(c, d) = properFraction(draw, kDenominators);
  return comparison(
      "c_fractions", faFraction(a, b), faFraction(c, d), signOf(a * d - c * b),
      "کسرها را هم‌مخرج کن و صورت‌ها را مقایسه کن.", draw);
}

Question compareDecimals(Draw& draw) {
  // Tenths against hundredths: 0.7 is more than 0.65 though 65 is more than 7.
  const int tenths = draw.between(1, 9);
  int hundredths = draw.between(11, 99);
  // Multiples of ten are moved up by one, 60 to 61, so the two numbers are never equal and "equal"
  // serves only as a wrong choice here.
  if (hundredths % 10 == 0) hundredths += 1;
  return comparison("c_decimals", faDecimal(tenths, 1), faDecimal(hundredths, 2),
                    signOf(tenths * 10 - hundredths),
                    "رقم دهم‌ها را اول مقایسه کن.", draw);
}

Question compareNegatives(Draw& draw) {
  const int a = -draw.between(1, 20);
  // Two of the three outcomes draw another negative number, which may equal the first; the third
  // draws one from 0 to 9, which is always the larger.
  const int b = draw.below(3) ? -draw.between(1, 20) : draw.between(0, 9);
  return comparison(
      "c_negatives", fa(a), fa(b), signOf(a - b),
      "روی محور اعداد، هر چه به چپ برویم عدد کوچک‌تر "
      "می‌شود.",
      draw);
}

Question angleKind(Draw& draw) {
  Question q;
  q.kind = AnswerKind::Choice;
  q.form = "c_angle";
  const int kind = draw.below(3);
  // The kind is drawn before the angle, so exactly 90 comes up about as often as the other kinds.
  // Angles within four degrees of 90, other than 90 itself, are not used.
  const int angle = kind == 0 ? draw.between(10, 85) : kind == 1 ? 90 : draw.between(95, 175);
  q.prompt =
      "زاویه‌ای " + fa(angle) + " درجه‌ای چه نوع زاویه‌ای است؟";
  q.hint =
      "زاویه‌ی قائمه ۹۰ درجه است؛ کمتر از آن حاده و بیشتر "
      "از "
      "آن "
      "منفرجه "
      "است.";
  const std::string kinds[] = {"حاده", "قائمه", "منفرجه"};
  // Counting on by one and two places, wrapping at 3, gives the two wrong kinds: for kind 2 they
  // are 0 and 1.
  placeChoices(q, kinds[kind], kinds[(kind + 1) % 3], kinds[(kind + 2) % 3], draw);
  return q;
}

Question triangleKind(Draw& draw) {
  Question q;
  q.kind = AnswerKind::Choice;
  q.form = "c_triangle";
  const int kind = draw.below(3);
  const int a = draw.between(3, 9);
  int b = a, c = a;
  if (kind == 1) c = a + draw.between(1, 4);
  if (kind == 2) b = a + draw.between(1, 3), c = b + draw.between(1, 3);
  q.prompt = "ضلع‌های مثلثی " + fa(a) + " و " + fa(b) + " و " + fa(c) +
             " سانتی‌متر است. این مثلث چه نوع مثلثی است؟";
  q.hint = "ببین چند ضلع با هم برابرند.";
  // Listed in the order of `kind`: all sides equal, two equal, none equal.
  const std::string kinds[] = {"متساوی‌الاضلاع", "متساوی‌الساقین",
                               "مختلف‌الاضلاع"};
  placeChoices(q, kinds[kind], kinds[(kind + 1) % 3], kinds[(kind + 2) % 3], draw);
  return q;
}

// --- order ---

// Tiles of distinct values, shown in a drawn order that is never already sorted.
Question ordered(const char* form, std::vector<std::pair<double, std::string>> values,
                 std::string prompt, std::string hint, Draw& draw) {
  Question q;
  q.kind = AnswerKind::Order;
  q.form = form;
  q.prompt = std::move(prompt);
  q.hint = std::move(hint);
  const int n = static_cast<int>(values.size());
  // shown[i] is the index in `values` of the tile at place i.
  std::vector<int> shown(n);
  std::iota(shown.begin(), shown.end(), 0);
  // Shuffles again while the tiles happen to stand in rising order. This needs at least two
  // values: a shorter list always counts as sorted and the loop would not end.
  do {
    for (int i = n - 1; i > 0; --i) std::swap(shown[i], shown[draw.below(i + 1)]);
  } while (std::is_sorted(shown.begin(), shown.end(),
                          [&](int x, int y) { return values[x].first < values[y].first; }));
  for (int i : shown) q.tiles.push_back(values[i].second);
  // order[k] is the place among the shown tiles of the k-th smallest value, not its index in
  // `values`. Values 0.5, 0.2, 0.9 shown as 0.9, 0.5, 0.2 give the order 2, 1, 0.
  q.order.resize(n);
  std::iota(q.order.begin(), q.order.end(), 0);
  std::sort(q.order.begin(), q.order.end(),
            [&](int x, int y) { return values[shown[x]].first < values[shown[y]].first; });
  return q;
}

// "... from the smallest to the largest: drag each card to its box."
std::string orderPrompt(const std::string& what) {
  return what +
         " را از کوچک به بزرگ بچین: هر کارت را به خانه‌اش "
         "بکش.";
}

// `count` draws of `one` whose values all differ.
template <typename Make>
std::vector<std::pair<double, std::string>> distinctValues(Make one) {
  std::vector<std::pair<double, std::string>> values;
  // Draws until enough different values are found, so `one` must be able to produce at least
  // kOrderTiles of them. Equality is by value, not by text: 1/2 and 2/4 both divide to 0.5, and
  // the second is dropped.
  while (static_cast<int>(values.size()) < kOrderTiles) {
    auto value = one();
    if (std::none_of(values.begin(), values.end(),
                     [&](const auto& v) { return v.first == value.first; }))
      values.push_back(std::move(value));
  }
  return values;
}

Question orderFractions(Draw& draw) {
  return ordered("o_fractions", distinctValues([&] {
                   auto [a, b] = properFraction(draw, {2, 3, 4, 5, 6, 8});
                   // The quotient is used only for sorting and for spotting duplicates; the tile
                   // shows the fraction as drawn.
                   return std::pair{double(a) / b, faFraction(a, b)};
                 }),
                 orderPrompt("این کسرها"),
                 "کسرها را با ۱/۲ مقایسه کن یا هم‌مخرج کن.", draw);
}

Question orderDecimals(Draw& draw) {
  return ordered(
      "o_decimals", distinctValues([&] {
        const bool tenths = draw.below(2);
        // Mixes 0.1 to 2.9 in tenths with 1.01 to 2.99 in hundredths, so a longer number need not
        // be the larger. 1.5 and 1.50 count as the same value and cannot both appear.
        const int v = tenths ? draw.between(1, 29) : draw.between(101, 299);
        if (tenths) return std::pair{v / 10.0, faDecimal(v, 1)};
        return std::pair{v / 100.0, faDecimal(v, 2)};
      }),
      orderPrompt("این عددهای اعشاری"),
      "اول بخش صحیح را مقایسه کن، بعد رقم دهم‌ها را.", draw);
}

Question orderIntegers(Draw& draw) {
  return ordered(
      "o_integers", distinctValues([&] {
        const int v = draw.between(-20, 15);
        // The cast gives the pair the double that distinctValues() stores.
        return std::pair{double(v), fa(v)};
      }),
      orderPrompt("این عددهای صحیح"),
      "عددهای منفی از صفر کوچک‌ترند؛ ‎-۹ از ‎-۲ کوچک‌تر "
      "است.",
      draw);
}

Question orderMixed(Draw& draw) {
  return ordered("o_mixed", distinctValues([&] {
                   if (draw.below(2)) {
                     // Halves, quarters and fifths have short decimal forms, so they compare
                     // easily with the tenths below: 3/4 is 0.75. 2/5 and 0.4 are equal, so only
                     // one of them is kept.
                     auto [a, b] = properFraction(draw, {2, 4, 5});
                     return std::pair{double(a) / b, faFraction(a, b)};
                   }
                   const int v = draw.between(1, 9);
                   return std::pair{v / 10.0, faDecimal(v, 1)};
                 }),
                 orderPrompt("این کسرها و عددهای اعشاری"),
                 "کسرها را به عدد اعشاری تبدیل کن: ۱/۲ همان ۰٫۵ است.", draw);
}

// --- match ---

Question matched(const char* form, std::span<const std::pair<const char*, const char*>> pairs,
                 std::string prompt, std::string hint, Draw& draw) {
  Question q;
  q.kind = AnswerKind::Match;
  q.form = form;
  q.prompt = std::move(prompt);
  q.hint = std::move(hint);
  // Shuffles the indices of all pairs and keeps the first kMatchPairs, so no pair comes up twice.
  // `pairs` must hold at least that many, or resize() would fill up with index 0 and repeat the
  // first pair.
  std::vector<int> pool(pairs.size());
  std::iota(pool.begin(), pool.end(), 0);
  for (int i = static_cast<int>(pool.size()) - 1; i > 0; --i)
    std::swap(pool[i], pool[draw.below(i + 1)]);
  pool.resize(kMatchPairs);
  for (int p : pool) q.pictures.push_back(pairs[p].second);
  // The words in another order than their pictures, so that straight down is never the answer.
  std::vector<int> words(kMatchPairs);
  std::iota(words.begin(), words.end(), 0);
  // Shuffles until no word stands at its own picture's place. The test names places 0, 1 and 2 one
  // by one, so it has to change along with kMatchPairs.
  do {
    for (int i = kMatchPairs - 1; i > 0; --i) std::swap(words[i], words[draw.below(i + 1)]);
  } while (words[0] == 0 || words[1] == 1 || words[2] == 2);
  // `w` is a place among the pictures, and pool[w] the pair shown there. With pool 4, 0, 6 from
  // kShapes and words 1, 2, 0, the pictures are pentagon, triangle, rhombus, and the first word is
  // the triangle's, with wordPicture 1.
  for (int w : words) {
    q.words.push_back(pairs[pool[w]].first);
    q.wordPicture.push_back(w);
  }
  return q;
}

// The Persian name goes to the word cards, and the second text becomes the entry in `pictures`.
constexpr std::pair<const char*, const char*> kShapes[] = {
    {"مثلث", "triangle"},
    {"مربع", "square"},
    {"دایره", "circle"},
    {"مستطیل", "rectangle"},
    {"پنج‌ضلعی", "pentagon"},
    {"شش‌ضلعی", "hexagon"},
    {"لوزی", "rhombus"},
    {"ذوزنقه", "trapezoid"},
};
constexpr std::pair<const char*, const char*> kAngles[] = {
    {"حاده", "acute"}, {"قائمه", "right"}, {"منفرجه", "obtuse"}, {"نیم‌صفحه", "straight"}};

Question matchShapes(Draw& draw) {
  return matched(
      "m_shapes", kShapes, "نام هر شکل را روی شکل خودش بکش.",
      "ضلع‌ها را بشمار: مثلث سه ضلع دارد و شش‌ضلعی شش "
      "ضلع.",
      draw);
}

Question matchAngles(Draw& draw) {
  return matched("m_angles", kAngles,
                 "نام هر زاویه را روی زاویه‌ی خودش بکش.",
                 "قائمه مثل گوشه‌ی کتاب است؛ حاده از آن تیزتر و "
                 "منفرجه "
                 "از "
                 "آن "
                 "بازتر.",
                 draw);
}

// Each row repeats the form key and answer kind that its function writes into the question; a new
// question needs the same values in both places.
constexpr MathForm kForms[] = {
    {"f_add_same", AnswerKind::Number, addSameDenominator},
    {"f_add", AnswerKind::Number, addFractions},
    {"f_sub", AnswerKind::Number, subtractFractions},
    {"f_mul", AnswerKind::Number, multiplyFractions},
    {"f_of", AnswerKind::Number, fractionOf},
    {"f_of_class", AnswerKind::Number, fractionOfAClass},
    {"f_equal", AnswerKind::Number, missingNumerator},
    {"d_add", AnswerKind::Number, addDecimals},
    {"d_sub", AnswerKind::Number, subtractDecimals},
    {"d_times_ten", AnswerKind::Number, decimalTimesPowerOfTen},
    {"d_money", AnswerKind::Number, pencilPrices},
    {"p_of", AnswerKind::Number, percentOf},
    {"p_discount", AnswerKind::Number, discount},
    {"p_part", AnswerKind::Number, whatPercent},
    {"r_class", AnswerKind::Number, classRatio},
    {"r_recipe", AnswerKind::Number, recipe},
    {"r_speed", AnswerKind::Number, speed},
    {"r_map", AnswerKind::Number, mapScale},
    {"n_add", AnswerKind::Number, addNegative},
    {"n_sub", AnswerKind::Number, subtractPastZero},
    {"n_temp", AnswerKind::Number, temperature},
    {"n_line", AnswerKind::Number, numberLine},
    {"a_rect_area", AnswerKind::Number, rectangleArea},
    {"a_rect_perimeter", AnswerKind::Number, rectanglePerimeter},
    {"a_square_side", AnswerKind::Number, squareSide},
    {"a_triangle", AnswerKind::Number, triangleArea},
    {"a_parallelogram", AnswerKind::Number, parallelogramArea},
    {"a_circle", AnswerKind::Number, circlePerimeter},
    {"g_supplement", AnswerKind::Number, supplement},
    {"g_complement", AnswerKind::Number, complement},
    {"g_triangle", AnswerKind::Number, triangleAngle},
    {"g_quadrilateral", AnswerKind::Number, quadrilateralAngle},
    {"c_fractions", AnswerKind::Choice, compareFractions},
    {"c_decimals", AnswerKind::Choice, compareDecimals},
    {"c_negatives", AnswerKind::Choice, compareNegatives},
    {"c_angle", AnswerKind::Choice, angleKind},
    {"c_triangle", AnswerKind::Choice, triangleKind},
    {"o_fractions", AnswerKind::Order, orderFractions},
    {"o_decimals", AnswerKind::Order, orderDecimals},
    {"o_integers", AnswerKind::Order, orderIntegers},
    {"o_mixed", AnswerKind::Order, orderMixed},
    {"m_shapes", AnswerKind::Match, matchShapes},
    {"m_angles", AnswerKind::Match, matchAngles},
};

}  // namespace

std::span<const MathForm> mathForms() {
  // The span looks into a constant table that lives as long as the program, so callers may keep
  // it.
  return kForms;
}

std::string faFraction(int numerator, int denominator) {
  // Nothing is reduced here, so 2/4 stays 2/4 in the prompt; fractionAnswer() does the reducing.
  return fa(numerator) + "/" + fa(denominator);
}

// Unlike decimalAnswer() this keeps trailing zeros, so 250 hundredths read 2.50 in Persian digits.
// The sign is written apart from the absolute value, so -5 tenths keeps its minus, and `places`
// must again be at least 1.
std::string faDecimal(int value, int places) {
  int scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  std::string fraction = std::to_string(std::abs(value) % scale);
  fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
  return persianDigits((value < 0 ? "-" : "") + std::to_string(std::abs(value) / scale) + "." +
                       fraction);
}

// An embedding, not an isolate: the text layout honours embeddings, and a whole label's
// direction still follows its first Persian word.
std::string leftToRight(const std::string& text) {
  // The first mark opens a left-to-right embedding and the last one closes it; without the closing
  // mark the direction would carry on into the Persian text that follows.
  return "\u202a" + text + "\u202c";
}

void placeChoices(Question& question, const std::string& right, const std::string& wrongA,
                  const std::string& wrongB, Draw& draw) {
  // The right answer's place is drawn first, then whether the two wrong ones change places, so
  // neither position nor order gives the answer away.
  question.right = draw.below(kChoices);
  const bool swap = draw.below(2) == 1;
  int wrong = 0;
  // The first free place takes wrongA and the next wrongB, or the reverse if `swap` is set. With
  // the right answer at place 1 and no swap, the row is wrongA, right, wrongB. Only two wrong
  // texts exist, so more than three places would repeat one.
  for (int place = 0; place < kChoices; ++place) {
    if (place == question.right)
      question.choices[place] = right;
    else
      question.choices[place] = (wrong++ == 0) != swap ? wrongA : wrongB;
  }
}

}  // namespace grade6::tools
