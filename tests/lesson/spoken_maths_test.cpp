// The mathematics of a lesson's texts as the narration says it, and the answers as the keypad
// types them.

#include <gtest/gtest.h>

#include "tests/support/row_names.hpp"
#include "tools/lesson/lesson_numbers.hpp"
#include "tools/lesson/spoken_maths.hpp"

namespace grade6::lesson {
namespace {

struct Said {
  const char* name;
  const char* text;
  const char* spoken;
};

const Said kSaid[] = {
    {"Fraction", "۳/۴", "سه چهارم"},
    {"FractionOverThree", "۲/۳", "دو سوم"},
    {"FractionOverThirty", "۱/۳۰", "یک سی‌ام"},
    {"MixedNumber", "۲ ۱/۳", "دو و یک سوم"},
    {"Decimal", "۲٫۵", "دو و پنج دهم"},
    {"DecimalBelowOne", "۰٫۰۵", "پنج صدم"},
    {"Percent", "۲۵٪", "بیست و پنج درصد"},
    {"Sum", "۱/۵ + ۲/۵ = ۳/۵", "یک پنجم به اضافهٔ دو پنجم مساوی سه پنجم"},
    {"Difference", "۷ − ۲ = ؟", "هفت منهای دو مساوی چند"},
    {"Negative", "دمای هوا −۳ درجه است.", "دمای هوا منفی سه درجه است."},
    {"ProductAndQuotient", "۶ × ۴ ÷ ۳", "شش ضرب در چهار تقسیم بر سه"},
    {"Comparison", "۳ < ۵ و ۸ > ۲", "سه کوچک‌تر از پنج و هشت بزرگ‌تر از دو"},
    {"LargeNumber", "۱۲۵۰۰۰۳", "یک میلیون و دویست و پنجاه هزار و سه"},
    {"Thousand", "۱۰۰۰", "هزار"},
    {"ThousandsSeparator", "۲٬۵۰۰", "دو هزار و پانصد"},
    {"AsciiDigits", "3/4", "سه چهارم"},
    {"Ratio", "۲:۳", "دو به سه"},
    {"Angle", "۶۰°", "شصت درجه"},
    {"QuestionMarkEndsASentence", "کدام بزرگ‌تر است؟", "کدام بزرگ‌تر است؟"},
    {"UnknownFirst", "؟ + ۳ = ۷", "چند به اضافهٔ سه مساوی هفت"},
    {"UnknownNumerator", "۳/۵ = ؟/۲۰", "سه پنجم مساوی چند بیستم"},
    {"UnknownDenominator", "۴/۶ = ۱۰/؟", "چهار ششم مساوی ده چندم"},
    {"PunctuationKept", "مثال: ۴۷ ≈ ۵۰.", "مثال: چهل و هفت تقریباً پنجاه."},
};

class SpokenMaths : public ::testing::TestWithParam<Said> {};

TEST_P(SpokenMaths, SaysItInWords) {
  EXPECT_EQ(spokenText(GetParam().text), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(Rows, SpokenMaths, ::testing::ValuesIn(kSaid), g6test::byName);

struct Typed {
  const char* name;
  const char* written;
  const char* keypad;  // empty: refused
};

const Typed kTyped[] = {
    {"Whole", "15", "15"},
    {"PersianDigits", "۱۵", "15"},
    {"Fraction", "3/4", "3/4"},
    {"MixedAsImproper", "1 1/3", "4/3"},
    {"PersianMixed", "۲ ۱/۳", "7/3"},
    {"NegativeMixed", "-1 1/2", "-3/2"},
    {"Decimal", "2.5", "2.5"},
    {"PersianDecimal", "۲٫۵", "2.5"},
    {"MinusSign", "−۳", "-3"},
    {"OverZero", "3/0", ""},
    {"MixedNotProper", "1 3/3", ""},
    {"Words", "دو", ""},
    {"TwoPoints", "1.2.3", ""},
    {"LongerThanTheKeypad", "1234567890123", ""},
    {"Empty", "", ""},
};

class KeypadAnswer : public ::testing::TestWithParam<Typed> {};

TEST_P(KeypadAnswer, IsWhatTheKeypadTypes) {
  const auto typed = keypadAnswer(GetParam().written);
  EXPECT_EQ(typed.value_or(""), GetParam().keypad);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeypadAnswer, ::testing::ValuesIn(kTyped), g6test::byName);

}  // namespace
}  // namespace grade6::lesson
