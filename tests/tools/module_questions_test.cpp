// The sample questions, all of them: every answer against a computation of this file from the
// numbers the pupil reads, the right choice's place spread evenly, and no two modules of a
// subject asking the same texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/exact.hpp"
#include "tools/make-content/lesson_modules.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/persian_words.hpp"

namespace grade6::tools {
namespace {

using g6test::Exact;

// The Persian digit at `text[i]`, or -1.
int persianDigitAt(const std::string& text, std::size_t i) {
  if (i + 1 >= text.size() || static_cast<unsigned char>(text[i]) != 0xdb) return -1;
  const int digit = static_cast<unsigned char>(text[i + 1]) - 0xb0;
  return digit >= 0 && digit <= 9 ? digit : -1;
}

// Every number written in the text, in reading order: "۱۲", "-۳" (a minus sign right before
// the digits), "۳/۴", "۲٫۵".
std::vector<Exact> numbersIn(const std::string& text) {
  static const std::string kDecimalSign = "٫";
  std::vector<Exact> numbers;
  auto digitsAt = [&](std::size_t& i, long long& value, int& count) {
    value = 0, count = 0;
    for (int d; (d = persianDigitAt(text, i)) >= 0; i += 2) value = value * 10 + d, ++count;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (persianDigitAt(text, i) < 0) {
      ++i;
      continue;
    }
    const bool negative = i > 0 && text[i - 1] == '-';
    long long whole = 0;
    int count = 0;
    digitsAt(i, whole, count);
    Exact number(whole);
    if (text.compare(i, kDecimalSign.size(), kDecimalSign) == 0 &&
        persianDigitAt(text, i + kDecimalSign.size()) >= 0) {
      i += kDecimalSign.size();
      long long fraction = 0;
      digitsAt(i, fraction, count);
      long long scale = 1;
      for (int k = 0; k < count; ++k) scale *= 10;
      number = Exact(whole * scale + fraction, scale);
    } else if (i < text.size() && text[i] == '/' && persianDigitAt(text, i + 1) >= 0) {
      ++i;
      long long denominator = 0;
      digitsAt(i, denominator, count);
      number = Exact(whole, denominator);
    }
    numbers.push_back(negative ? Exact(-number.n, number.d) : number);
  }
  return numbers;
}

// The keypad's text: "12", "-3", "3/4", "2.5"; none for anything else.
std::optional<Exact> asciiNumber(const std::string& text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  auto digits = [&](long long& value, int& count) {
    value = 0, count = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      value = value * 10 + (text[i++] - '0'), ++count;
    return count > 0;
  };
  long long whole = 0, part = 0;
  int count = 0;
  if (!digits(whole, count)) return std::nullopt;
  Exact value(whole);
  if (i < text.size() && (text[i] == '.' || text[i] == '/')) {
    const char sign = text[i++];
    if (!digits(part, count)) return std::nullopt;
    long long scale = 1;
    for (int k = 0; k < count; ++k) scale *= 10;
    value = sign == '.' ? Exact(whole * scale + part, scale) : Exact(whole, part);
  }
  if (i != text.size()) return std::nullopt;
  return negative ? Exact(-value.n, value.d) : value;
}

using Numbers = std::vector<Exact>;
// What each question of mathematics asks, computed from the numbers it shows.
const std::map<std::string, std::pair<int, std::function<Exact(const Numbers&)>>> kComputed = {
    {"f_add_same", {2, [](const Numbers& x) { return x[0] + x[1]; }}},
    {"f_add", {2, [](const Numbers& x) { return x[0] + x[1]; }}},
    {"f_sub", {2, [](const Numbers& x) { return x[0] - x[1]; }}},
    {"f_mul", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"f_of", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"f_of_class", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"f_equal", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"d_add", {2, [](const Numbers& x) { return x[0] + x[1]; }}},
    {"d_sub", {2, [](const Numbers& x) { return x[0] - x[1]; }}},
    {"d_times_ten", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"d_money", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"p_of", {2, [](const Numbers& x) { return x[0] * x[1] / Exact(100); }}},
    {"p_discount", {2, [](const Numbers& x) { return x[0] * x[1] / Exact(100); }}},
    {"p_part", {2, [](const Numbers& x) { return x[0] / x[1] * Exact(100); }}},
    {"r_class", {3, [](const Numbers& x) { return x[2] / x[0] * x[1]; }}},
    {"r_recipe", {3, [](const Numbers& x) { return x[1] / x[0] * x[2]; }}},
    {"r_speed", {2, [](const Numbers& x) { return x[1] / x[0]; }}},
    {"r_map", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"n_add", {2, [](const Numbers& x) { return x[0] + x[1]; }}},
    {"n_sub", {2, [](const Numbers& x) { return x[0] - x[1]; }}},
    {"n_temp", {2, [](const Numbers& x) { return x[0] + x[1]; }}},
    {"n_line", {2, [](const Numbers& x) { return x[0] - x[1]; }}},
    {"a_rect_area", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"a_rect_perimeter", {2, [](const Numbers& x) { return Exact(2) * (x[0] + x[1]); }}},
    {"a_square_side", {1, [](const Numbers& x) { return x[0] / Exact(4); }}},
    {"a_triangle", {2, [](const Numbers& x) { return x[0] * x[1] / Exact(2); }}},
    {"a_parallelogram", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"a_circle", {2, [](const Numbers& x) { return x[0] * x[1]; }}},
    {"g_supplement", {1, [](const Numbers& x) { return Exact(180) - x[0]; }}},
    {"g_complement", {1, [](const Numbers& x) { return Exact(90) - x[0]; }}},
    {"g_triangle", {2, [](const Numbers& x) { return Exact(180) - x[0] - x[1]; }}},
    {"g_quadrilateral", {3, [](const Numbers& x) { return Exact(360) - x[0] - x[1] - x[2]; }}},
};

// What a choice of mathematics says, by the numbers of its prompt.
const std::map<std::string, std::function<std::string(const Numbers&)>> kChosen = {
    {"comparison",
     [](const Numbers& x) {
       return x[1] < x[0]   ? "بزرگ‌تر است"
              : x[0] < x[1] ? "کوچک‌تر است"
                            : "برابر است";
     }},
    {"c_angle",
     [](const Numbers& x) {
       return x[0] < Exact(90) ? "حاده" : x[0] == Exact(90) ? "قائمه" : "منفرجه";
     }},
    {"c_triangle",
     [](const Numbers& x) {
       const int equal = (x[0] == x[1]) + (x[1] == x[2]) + (x[0] == x[2]);
       return equal == 3   ? "متساوی‌الاضلاع"
              : equal == 1 ? "متساوی‌الساقین"
                           : "مختلف‌الاضلاع";
     }},
};

// The names of the shapes and angles, and what the picture of each shows.
const std::map<std::string, std::string> kPictureOfWord = {
    {"مثلث", "triangle"},
    {"مربع", "square"},
    {"دایره", "circle"},
    {"مستطیل", "rectangle"},
    {"پنج‌ضلعی", "pentagon"},
    {"شش‌ضلعی", "hexagon"},
    {"لوزی", "rhombus"},
    {"ذوزنقه", "trapezoid"},
    {"حاده", "acute"},
    {"قائمه", "right"},
    {"منفرجه", "obtuse"},
    {"نیم‌صفحه", "straight"},
};

struct Asked {
  const LessonModule* module;
  Question question;
};

const std::vector<Asked>& everyQuestion() {
  static const auto kAll = [] {
    std::vector<Asked> all;
    for (const LessonModule& module : scoredModules())
      for (Question& q : moduleQuestions(module)) all.push_back({&module, std::move(q)});
    return all;
  }();
  return kAll;
}

TEST(PersianWordsTest, NumbersAndTitles) {
  EXPECT_EQ(persianNumber(0), "۰");
  EXPECT_EQ(persianNumber(1234567890), "۱۲۳۴۵۶۷۸۹۰");
  EXPECT_EQ(persianNumber(-7), "-۷");
  EXPECT_EQ(moduleTitle({"o_f3_i2", ModuleKind::Exercise, "olum", 3}), "علوم — درس ۳");
  EXPECT_EQ(moduleTitle({"as_f17_i1", ModuleKind::Exercise, "Asemani", 17}),
            "هدیه‌های آسمان — درس ۱۷");
  EXPECT_EQ(moduleTitle({"sh_olum2", ModuleKind::Unscored, "olum", 2, LessonPlace::ExtraModule}),
            "علوم — شعر ۲");
  EXPECT_EQ(art::subjectTitle("unknown"), "unknown");
}

TEST(ModuleQuestionsTest, ControlNames) {
  EXPECT_EQ(rightChoiceButton(2), "ok_2");
  EXPECT_EQ(wrongChoiceButton(2, 3), "no_2_3");
  EXPECT_EQ(entryName(1), "entry_1");
  EXPECT_EQ(tileName(2, 4), "tile_2_4");
  EXPECT_EQ(slotName(2, 1), "slot_2_1");
  EXPECT_EQ(wordName(3, 2), "word_3_2");
  EXPECT_EQ(pictureName(3, 1), "pic_3_1");
}

// The reader of this file reads what the pupil reads.
TEST(ModuleQuestionsTest, NumbersAreReadAsThePupilReadsThem) {
  const auto numbers = numbersIn("\u202a(-۷) + ۳/۴ - ۲٫۰۵ = ?/۱۲\u202c ۱۰۰٪");
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers[0], Exact(-7));
  EXPECT_EQ(numbers[1], Exact(3, 4));
  EXPECT_EQ(numbers[2], Exact(205, 100));
  EXPECT_EQ(numbers[3], Exact(12));
  EXPECT_EQ(numbers[4], Exact(100));
  EXPECT_EQ(asciiNumber("-2.5"), Exact(-5, 2));
  EXPECT_EQ(asciiNumber("6/8"), Exact(3, 4));
  EXPECT_EQ(asciiNumber("1.2.3"), std::nullopt);
  EXPECT_EQ(asciiNumber(""), std::nullopt);
}

// Every typed answer is what the numbers of its question make, in lowest terms, and sensible:
// counts of things are whole, sides and angles positive.
TEST(ModuleQuestionsTest, EveryTypedAnswerIsComputedFromItsQuestion) {
  std::set<std::string> forms;
  int typed = 0;
  for (const auto& [module, q] : everyQuestion()) {
    if (q.kind != AnswerKind::Number) continue;
    SCOPED_TRACE(module->name + ": " + q.prompt);
    const auto computed = kComputed.find(q.form);
    ASSERT_NE(computed, kComputed.end()) << q.form;
    const Numbers numbers = numbersIn(q.prompt);
    ASSERT_EQ(static_cast<int>(numbers.size()), computed->second.first);
    const auto answer = asciiNumber(q.answer);
    ASSERT_TRUE(answer) << q.answer;
    const Exact expected = computed->second.second(numbers);
    EXPECT_EQ(*answer, expected) << q.answer;
    // Written as short as it goes: "3/4", never "6/8" or "2/1"; "2.5", never "2.50".
    if (q.answer.find('/') != std::string::npos) {
      EXPECT_EQ(q.answer, std::to_string(answer->n) + "/" + std::to_string(answer->d));
      EXPECT_FALSE(answer->whole()) << q.answer;
    }
    if (q.answer.find('.') != std::string::npos) {
      EXPECT_NE(q.answer.back(), '0') << q.answer;
      EXPECT_FALSE(answer->whole()) << q.answer;
    }
    if (q.form.starts_with("g_") || q.form.starts_with("a_") || q.form.starts_with("r_")) {
      EXPECT_LT(Exact(0), expected);
    }
    if (q.form.starts_with("g_")) {
      EXPECT_LT(expected, Exact(180));
    }
    if (q.form == "f_of_class" || q.form.starts_with("r_") || q.form == "f_equal") {
      EXPECT_TRUE(expected.whole());
    }
    EXPECT_FALSE(q.hint.empty());
    forms.insert(q.form);
    ++typed;
  }
  EXPECT_EQ(forms.size(), kComputed.size()) << "every form is asked somewhere";
  EXPECT_GT(typed, 200);
}

// The choices of mathematics, the order to drag into and the pictures to match: each right by
// this file's own reading.
TEST(ModuleQuestionsTest, EveryChoiceOrderAndMatchOfMathematicsIsRight) {
  std::map<AnswerKind, int> kinds;
  for (const auto& [module, q] : everyQuestion()) {
    if (module->subject != "Riazi") continue;
    SCOPED_TRACE(module->name + ": " + q.prompt);
    ++kinds[q.kind];
    EXPECT_FALSE(q.hint.empty());
    if (q.kind == AnswerKind::Choice) {
      const auto chosen = kChosen.find(q.form.starts_with("c_") && kChosen.count(q.form) == 0
                                           ? std::string("comparison")
                                           : q.form);
      ASSERT_NE(chosen, kChosen.end()) << q.form;
      const Numbers numbers = numbersIn(q.prompt);
      ASSERT_GE(numbers.size(), q.form == "c_triangle" ? 3u : q.form == "c_angle" ? 1u : 2u);
      EXPECT_EQ(q.choices[q.right], chosen->second(numbers));
    } else if (q.kind == AnswerKind::Order) {
      ASSERT_EQ(q.tiles.size(), static_cast<std::size_t>(kOrderTiles));
      ASSERT_EQ(q.order.size(), q.tiles.size());
      std::vector<Exact> values;
      for (const std::string& tile : q.tiles) {
        const Numbers one = numbersIn(tile);
        ASSERT_EQ(one.size(), 1u) << tile;
        values.push_back(one[0]);
      }
      for (std::size_t i = 1; i < q.order.size(); ++i) {
        EXPECT_LT(values[q.order[i - 1]], values[q.order[i]]) << i;
      }
      EXPECT_FALSE(std::is_sorted(values.begin(), values.end())) << "shown already in order";
    } else if (q.kind == AnswerKind::Match) {
      ASSERT_EQ(q.words.size(), static_cast<std::size_t>(kMatchPairs));
      ASSERT_EQ(q.pictures.size(), q.words.size());
      ASSERT_EQ(q.wordPicture.size(), q.words.size());
      std::set<int> places(q.wordPicture.begin(), q.wordPicture.end());
      EXPECT_EQ(places.size(), q.words.size());
      for (std::size_t w = 0; w < q.words.size(); ++w) {
        ASSERT_TRUE(kPictureOfWord.count(q.words[w])) << q.words[w];
        EXPECT_EQ(q.pictures.at(q.wordPicture[w]), kPictureOfWord.at(q.words[w]));
        EXPECT_NE(q.wordPicture[w], static_cast<int>(w)) << "word above its own picture";
      }
    }
  }
  EXPECT_GT(kinds[AnswerKind::Number], kinds[AnswerKind::Choice]);
  EXPECT_GE(kinds[AnswerKind::Choice], 20);
  EXPECT_GE(kinds[AnswerKind::Order], 20);
  EXPECT_GE(kinds[AnswerKind::Match], 10);
}

// Every choice question: three different choices, the right one among them; a hint.
TEST(ModuleQuestionsTest, EveryChoiceQuestionHasThreeDifferentChoices) {
  for (const auto& [module, q] : everyQuestion()) {
    if (q.kind != AnswerKind::Choice) continue;
    SCOPED_TRACE(module->name + ": " + q.prompt);
    EXPECT_EQ(std::set<std::string>(q.choices.begin(), q.choices.end()).size(), 3u);
    EXPECT_GE(q.right, 0);
    EXPECT_LT(q.right, kChoices);
    for (const std::string& choice : q.choices) EXPECT_FALSE(choice.empty());
    EXPECT_FALSE(q.hint.empty());
  }
}

// A spelling question offers the word and two misspellings of it, each one sound-alike letter
// (or "خوا" written "خا") away.
TEST(ModuleQuestionsTest, SpellingChoicesAreMisspellingsOfTheRightWord) {
  const std::vector<std::set<std::string>> kAlike = {
      {"س", "ص", "ث"}, {"ز", "ذ", "ض", "ظ"}, {"ت", "ط"}, {"ه", "ح"}, {"ق", "غ"}};
  auto letters = [](const std::string& word) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < word.size();) {
      const auto lead = static_cast<unsigned char>(word[i]);
      const std::size_t size = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : 3;
      out.push_back(word.substr(i, size));
      i += size;
    }
    return out;
  };
  int spellings = 0;
  for (const auto& [module, q] : everyQuestion()) {
    if (module->subject != "dikte") continue;
    SCOPED_TRACE(q.prompt);
    const auto right = letters(q.choices[q.right]);
    for (int place = 0; place < kChoices; ++place) {
      if (place == q.right) continue;
      const std::string& wrong = q.choices[place];
      auto withKhaa = q.choices[q.right];
      if (const auto at = withKhaa.find("خوا"); at != std::string::npos)
        withKhaa.replace(at, std::string("خوا").size(), "خا");
      if (wrong == withKhaa) continue;
      const auto other = letters(wrong);
      ASSERT_EQ(other.size(), right.size()) << wrong;
      int differ = 0;
      for (std::size_t i = 0; i < right.size(); ++i)
        if (right[i] != other[i]) {
          ++differ;
          EXPECT_TRUE(std::any_of(
              kAlike.begin(), kAlike.end(),
              [&](const auto& group) { return group.count(right[i]) && group.count(other[i]); }))
              << right[i] << " for " << other[i];
        }
      EXPECT_EQ(differ, 1) << wrong;
    }
    ++spellings;
  }
  EXPECT_GT(spellings, 30);
}

// Over all questions, the right choice is in each place a third of the time, within a few
// percent; among choices that are numbers, the right one is the smallest, the middle and the
// largest alike; the smallest tile of an order question stands anywhere; no word of a match
// question stands above its picture.
TEST(ModuleQuestionsTest, NoPlaceOrRulePredictsTheRightAnswer) {
  std::map<int, int> places, ranks, smallestAt;
  int choices = 0, numeric = 0, orders = 0;
  for (const auto& [module, q] : everyQuestion()) {
    if (q.kind == AnswerKind::Choice) {
      ++places[q.right];
      ++choices;
      std::vector<Exact> values;
      for (const std::string& c : q.choices) {
        const Numbers n = numbersIn(c);
        if (n.size() == 1) values.push_back(n[0]);
      }
      if (values.size() == 3) {
        ++numeric;
        ++ranks[static_cast<int>(std::count_if(values.begin(), values.end(),
                                               [&](Exact v) { return v < values[q.right]; }))];
      }
    } else if (q.kind == AnswerKind::Order) {
      ++smallestAt[q.order[0]];
      ++orders;
    }
  }
  ASSERT_GT(choices, 400);
  for (int place = 0; place < kChoices; ++place) {
    EXPECT_NEAR(places[place] / double(choices), 1.0 / 3, 0.04) << "place " << place;
  }
  ASSERT_GE(numeric, 10);
  for (int rank = 0; rank < 3; ++rank) {
    EXPECT_GE(ranks[rank], 1) << "rank " << rank;
    EXPECT_LE(ranks[rank], numeric / 2) << "rank " << rank;
  }
  for (int at = 0; at < kOrderTiles; ++at) EXPECT_GT(smallestAt[at], orders / 8) << "tile " << at;
}

// A module's texts with their numbers taken out: what stays the same when only numbers change.
std::multiset<std::string> skeletonOf(const std::vector<Question>& questions) {
  std::multiset<std::string> skeleton;
  for (const Question& q : questions) {
    std::string text;
    for (std::size_t i = 0; i < q.prompt.size();) {
      if (persianDigitAt(q.prompt, i) >= 0) {
        text += '#';
        while (persianDigitAt(q.prompt, i) >= 0) i += 2;
      } else {
        text += q.prompt[i++];
      }
    }
    skeleton.insert(text);
  }
  return skeleton;
}

// Every module asks its own texts: within a module no text twice, and within a subject no two
// modules the same texts with other numbers. Together the modules ask hundreds of different
// questions, and the same module always asks the same.
TEST(ModuleQuestionsTest, ModulesAskTheirOwnQuestionsAndRepeatExactly) {
  std::map<std::string, std::set<std::multiset<std::string>>> perSubject;
  std::set<std::string> distinct;
  int modules = 0;
  for (const LessonModule& module : scoredModules()) {
    SCOPED_TRACE(module.name);
    const auto questions = moduleQuestions(module);
    ASSERT_EQ(questions.size(), module.kind == ModuleKind::Quiz ? 5u : 3u);
    const auto skeleton = skeletonOf(questions);
    EXPECT_EQ(std::set<std::string>(skeleton.begin(), skeleton.end()).size(), skeleton.size());
    EXPECT_TRUE(perSubject[module.subject].insert(skeleton).second)
        << "the same texts as another module of " << module.subject;
    for (const Question& q : questions)
      distinct.insert(q.prompt + "|" + q.answer + q.choices[q.right]);
    const auto again = moduleQuestions(module);
    ASSERT_EQ(again.size(), questions.size());
    for (std::size_t k = 0; k < again.size(); ++k) {
      EXPECT_EQ(again[k].prompt, questions[k].prompt);
      EXPECT_EQ(again[k].choices, questions[k].choices);
      EXPECT_EQ(again[k].right, questions[k].right);
      EXPECT_EQ(again[k].answer, questions[k].answer);
      EXPECT_EQ(again[k].tiles, questions[k].tiles);
      EXPECT_EQ(again[k].words, questions[k].words);
    }
    ++modules;
  }
  EXPECT_EQ(modules, 247);

  EXPECT_GE(distinct.size(), 400u);
  EXPECT_TRUE(moduleQuestions({"o_f3_a1", ModuleKind::Unscored, "olum", 3}).empty());
}

}  // namespace
}  // namespace grade6::tools
