// The lesson file's form: a table of malformed files, each with the one line the tool answers,
// "FILE:LINE: what is wrong"; then what a well-formed file reads as.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "tests/lesson/lesson_fixture.hpp"
#include "tests/support/row_names.hpp"
#include "tools/lesson/lesson_file.hpp"
#include "tools/lesson/lesson_plan.hpp"

namespace grade6::lesson {
namespace {

// Lines 1 to 4.
const std::string kHead =
    "lesson: تقریب\n"
    "subject: Riazi\n"
    "number: 7\n"
    "book: فصل ۷ کتاب ریاضی ششم\n";
// Lines 5 and 6.
const std::string kPage =
    "page: گرد کردن\n"
    "text: ۴۷ به ۵۰ نزدیک‌تر است.\n";
// Lines 7 to 10, after the page.
const std::string kNumber =
    "question: number\n"
    "text: ۶۳ را به نزدیک‌ترین ده گرد کن.\n"
    "answer: 60\n"
    "hint: رقم یکان را ببین.\n";

struct Malformed {
  const char* name;
  std::string text;
  std::string line;  // what the tool says, after "f7.lesson:"
};

const Malformed kMalformed[] = {
    {"NoColon", kHead + "page گرد کردن\n", "5: a line is \"key: value\"; this one has no \":\""},
    {"UpperCaseKey", kHead + "Page: گرد کردن\n",
     "5: \"Page\" is no key: keys are ASCII, lower case, before the \":\""},
    {"UnknownHeadKey", "lesson: تقریب\ntitle: x\n",
     "2: \"title:\" is not a line of the head (lesson, subject, number, book)"},
    {"HeadKeyTwice", "lesson: تقریب\nlesson: کسر\n",
     "2: a second \"lesson:\"; the first is on line 1"},
    {"HeadLacksBook", "lesson: تقریب\nsubject: Riazi\nnumber: 7\n" + kPage,
     "4: the head lacks \"book:\", which comes before the first page or question"},
    {"HeadAfterPage", kHead + kPage + "subject: olum\n",
     "7: \"subject:\" belongs to the head, before the first page or question"},
    {"NumberNotWhole", "lesson: تقریب\nnumber: هفت\n", "2: \"number:\" must be the lesson's number, 1 to 99"},
    {"EmptyValue", "lesson:\n", "1: \"lesson:\" has no value"},
    {"PageWithoutTitle", kHead + "page:\n", "5: \"page:\" needs the page's title"},
    {"PageWithoutText", kHead + "page: الف\npage: ب\n", "5: the page has no \"text:\""},
    {"FiveParagraphs", kHead + "page: الف\ntext: ۱\ntext: ۲\ntext: ۳\ntext: ۴\ntext: ۵\n",
     "10: a page has at most 4 paragraphs (\"text:\" lines)"},
    {"PageTooLong", kHead + "page: الف\ntext: " + std::string(200, 'x') + "\ntext: " + std::string(101, 'y') + "\n",
     "7: the page's text is 301 characters, past 300; put the rest on a page of its own"},
    {"TwoPictures", kHead + kPage + "picture: angle 60\npicture: angle 30\n",
     "8: a page has at most one picture; the first is on line 7"},
    {"PageKeyOfAQuestion", kHead + kPage + "hint: x\n", "7: \"hint:\" is not a line of a page (text, picture)"},
    {"UnknownPicture", kHead + kPage + "picture: triangle 3 4\n",
     "7: \"triangle\" is no picture: number-line, fraction-bars, fraction-circles, grid, shape, "
     "angle, bars, pie or file"},
    {"NumberLineBackwards", kHead + kPage + "picture: number-line 5 -5\n",
     "7: number-line: TO must be above FROM, by at most 20"},
    {"MarkOffTheLine", kHead + kPage + "picture: number-line -5 5 mark 7\n",
     "7: number-line: the mark \"7\" is no whole number from FROM to TO"},
    {"FractionOverZero", kHead + kPage + "picture: fraction-bars 1/0\n",
     "7: fraction-bars: \"1/0\" is no fraction A/B with A from 0 to B and B from 1 to 12"},
    {"PointOffTheGrid", kHead + kPage + "picture: grid 6 5 A(7,1)\n",
     "7: grid: \"A(7,1)\" is no point NAME(X,Y) on the grid"},
    {"ShapeMeasures", kHead + kPage + "picture: shape box 4 3\n", "7: shape box takes 3 measures"},
    {"UnknownShape", kHead + kPage + "picture: shape star 3\n",
     "7: shape: \"star\" is not one of rectangle, square, triangle, circle, cube, box, parallelogram"},
    {"AngleTooWide", kHead + kPage + "picture: angle 200\n",
     "7: angle takes one whole number of degrees from 1 to 180: angle 60"},
    {"ChartEntry", kHead + kPage + "picture: bars شنبه=4 یکشنبه\n",
     "7: bars: \"یکشنبه\" is no entry LABEL=N with N from 0 to 1000"},
    {"FileOutsideItsFolder", kHead + kPage + "picture: file ../secret.png\n",
     "7: file: \"../secret.png\" must be a name in the lesson's pictures folder"},
    {"FileOfAnotherKind", kHead + kPage + "picture: file map.gif\n",
     "7: file: \"map.gif\" must end in .png, .jpg or .jpeg"},
    {"UnknownQuestionKind", kHead + kPage + "question: essay\n",
     "7: \"essay\" is no kind of question: number, choice, order or match"},
    {"QuestionWithoutHint", kHead + kPage + "question: number\ntext: ۱ + ۱ = ؟\nanswer: 2\nitems:\n",
     "7: the question has no \"hint:\""},
    {"QuestionWithoutText", kHead + kPage + "question: number\nanswer: 2\nhint: بشمار.\npage: ب\n",
     "7: the question has no \"text:\""},
    {"NumberWithoutAnswer", kHead + kPage + "question: number\ntext: ۱ + ۱ = ؟\nhint: بشمار.\n",
     "7: the number question has no \"answer:\""},
    {"AnswerNotANumber", kHead + kPage + "question: number\ntext: ۱ + ۱ = ؟\nanswer: دو\n",
     "9: \"دو\" is no answer the keypad can type: a whole number, a fraction a/b, a mixed number "
     "\"w a/b\" or a decimal \"2.5\", at most 12 characters"},
    {"MixedNumberImproper", kHead + kPage + "question: number\ntext: ؟\nanswer: 1 4/3\n",
     "9: \"1 4/3\" is no answer the keypad can type: a whole number, a fraction a/b, a mixed number "
     "\"w a/b\" or a decimal \"2.5\", at most 12 characters"},
    {"SecondHint", kHead + kPage + kNumber + "hint: دوباره.\n",
     "11: a second \"hint:\" in this question; the first is on line 10"},
    {"KeyOfAnotherKind", kHead + kPage + "question: number\nright: ۲\n",
     "8: \"right:\" is not a line of a number question (text, answer, hint)"},
    {"ChoiceThreeWrong", kHead + kPage + "question: choice\nwrong: ۱\nwrong: ۲\nwrong: ۳\n",
     "10: a choice has exactly 2 wrong options"},
    {"ChoiceOneWrong",
     kHead + kPage + "question: choice\ntext: کدام؟\nright: ۲\nwrong: ۳\nhint: بشمار.\nitems:\n",
     "7: a choice has exactly 2 wrong options; this one has 1"},
    {"ChoiceSameOption",
     kHead + kPage + "question: choice\ntext: کدام؟\nright: ۲\nwrong: ۲\nwrong: ۳\nhint: بشمار.\nitems:\n",
     "7: the choice's three options are not all different"},
    {"OrderThreeTiles", kHead + kPage + "question: order\ntiles: ۱ | ۲ | ۳\n",
     "8: \"tiles:\" gives exactly 4 tiles, each between \"|\""},
    {"OrderOtherTiles",
     kHead + kPage + "question: order\ntext: بچین.\ntiles: ۳ | ۱ | ۴ | ۲\norder: ۱ | ۲ | ۳ | ۵\nhint: کوچک‌ترین را پیدا کن.\nitems:\n",
     "7: \"order:\" does not hold the same tiles as \"tiles:\""},
    {"OrderAlreadyInOrder",
     kHead + kPage + "question: order\ntext: بچین.\ntiles: ۱ | ۲ | ۳ | ۴\norder: ۱ | ۲ | ۳ | ۴\nhint: کوچک‌ترین را پیدا کن.\nitems:\n",
     "7: \"tiles:\" are already in order; show them mixed"},
    {"PairWithoutPicture", kHead + kPage + "question: match\npair: مثلث\n", "8: a pair is \"word = picture\""},
    {"PairPictureWrong", kHead + kPage + "question: match\npair: مثلث = shape hexagon\n",
     "8: shape: \"hexagon\" is not one of rectangle, square, triangle, circle, cube, box, parallelogram"},
    {"MatchTwoPairs",
     kHead + kPage + "question: match\ntext: بکش.\npair: مثلث = shape triangle\npair: مربع = shape square\nhint: گوشه‌ها را بشمار.\nitems:\n",
     "7: a match has exactly 3 pairs; this one has 2"},
    {"NoItems", kHead + kPage + kNumber, "10: the file ends without its \"items:\""},
    {"ItemsWithValue", kHead + kPage + kNumber + "items: all\n",
     "11: \"items:\" stands alone; each item on a line below it"},
    {"ItemsEmpty", kHead + kPage + kNumber + "items:\n", "11: \"items:\" names no item"},
    {"ItemUseUnknown", kHead + kPage + kNumber + "items:\nr_f7_a1: video\n",
     "12: \"video\" is no use of an item: pages, page, exercise or quiz"},
    {"ItemPageMissing", kHead + kPage + kNumber + "items:\nr_f7_a1: pages 1-2\n",
     "12: there is no page 2; the lesson has 1"},
    {"ItemRangeOfTwoKinds", kHead + kPage + kNumber + "items:\nr_f7_a1-r_f7_i13: exercise 1\n",
     "12: \"r_f7_a1-r_f7_i13\" is no range of items: the first and last of one kind, "
     "\"r_f2_i1-r_f2_i13\""},
    {"ExerciseAsksTooMany", kHead + kPage + kNumber + "items:\nr_f7_i1: exercise 3\n",
     "12: the exercise asks 3 questions; the bank has 1"},
    {"ItemTwice", kHead + kPage + kNumber + "items:\nr_f7_a1: page 1\nr_f7_a1: page 1\n",
     "13: the item r_f7_a1 is named again; it is on line 12"},
    {"DirectionMark", kHead + "page: گرد\u200f کردن\n",
     "5: the line holds a character that sets the direction of text (U+200F); the app lays out "
     "mathematics by itself"},
    {"ControlCharacter", kHead + "page: گرد\x01\n", "5: the line holds a control character"},
    {"NotUtf8", kHead + "page: \xff\n", "5: the line is not valid UTF-8"},
};

class MalformedLesson : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedLesson, GetsItsLine) {
  auto lesson = parseLesson(GetParam().text, "f7.lesson");
  ASSERT_FALSE(lesson) << "read without a mistake";
  EXPECT_EQ(lesson.error(), "f7.lesson:" + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Rows, MalformedLesson, ::testing::ValuesIn(kMalformed), g6test::byName);

// What a well-formed file says of the catalogue: each mistake at the line that makes it.
struct Misplanned {
  const char* name;
  std::string text;
  std::string line;
};

std::string riaziSeven(const std::string& items, const std::string& title = "تقریب",
                       int questions = 6) {
  std::string text = "lesson: " + title + "\nsubject: Riazi\nnumber: 7\nbook: فصل ۷\n" + kPage;
  for (int k = 1; k <= questions; ++k)
    text += "question: number\ntext: پرسش " + std::to_string(k) + "\nanswer: " +
            std::to_string(k) + "\nhint: راهنمای " + std::to_string(k) + "\n";
  return text + "items:\n" + items;
}

// Lines: head 1-4, page 5-6, six questions 7-30, items: 31, the first item 32.
const Misplanned kMisplanned[] = {
    {"TitleNotTheTable", riaziSeven("r_f7_a1: page 1\nr_f7_i1-r_f7_i13: exercise 3\n", "گرد کردن"),
     "1: the title must be the titles table's «تقریب»"},
    {"SubjectUnknown",
     "lesson: تقریب\nsubject: riazi\nnumber: 7\nbook: فصل ۷\n" + kPage + "items:\nr_f7_a1: page 1\n",
     "2: \"riazi\" is no subject folder of the catalogue"},
    {"NoSuchLesson",
     "lesson: تقریب\nsubject: Riazi\nnumber: 9\nbook: فصل ۷\n" + kPage + "items:\nr_f9_a1: page 1\n",
     "3: Riazi has no lesson 9 with a folder of its own"},
    {"ItemsLacking", riaziSeven("r_f7_a1: page 1\nr_f7_i1-r_f7_i12: exercise 3\n"),
     "31: the items lack r_f7_i13"},
    {"ItemOfAnotherLesson",
     riaziSeven("r_f7_a1: page 1\nr_f7_i1-r_f7_i13: exercise 3\nr_f6_i1: exercise 3\n"),
     "34: r_f6_i1 is no item of Riazi lesson 7"},
    {"ExplanationAsExercise", riaziSeven("r_f7_a1: exercise 3\nr_f7_i1-r_f7_i13: exercise 3\n"),
     "32: r_f7_a1 is an explanation (pages) in the catalogue, not an exercise"},
    {"ExerciseAsQuiz", riaziSeven("r_f7_a1: page 1\nr_f7_i1-r_f7_i13: quiz 3\n"),
     "33: r_f7_i1 is an exercise in the catalogue, not a quiz"},
    // 13 exercises of 3 need C(n, 3) >= 13: five questions give only 10 sets.
    {"TooFewSets", riaziSeven("r_f7_a1: page 1\nr_f7_i1-r_f7_i13: exercise 3\n", "تقریب", 5),
     "29: 13 exercises of 3 questions need more questions than the bank's 5, since no two "
     "exercises ask the same set"},
    {"PageShownByNoItem",
     "lesson: تقریب\nsubject: Riazi\nnumber: 7\nbook: فصل ۷\n" + kPage + kPage +
         "question: number\ntext: ۱\nanswer: 1\nhint: ۲\nquestion: number\ntext: ۳\nanswer: 3\nhint: ۴\n"
         "question: number\ntext: ۵\nanswer: 5\nhint: ۶\nquestion: number\ntext: ۷\nanswer: 7\nhint: ۸\n"
         "question: number\ntext: ۹\nanswer: 9\nhint: ۱۰\nquestion: number\ntext: ۱۱\nanswer: 11\nhint: ۱۲\n"
         "items:\nr_f7_a1: page 1\nr_f7_i1-r_f7_i13: exercise 3\n",
     "7: no item shows page 2"},
};

class MisplannedLesson : public ::testing::TestWithParam<Misplanned> {};

TEST_P(MisplannedLesson, GetsItsLine) {
  auto lesson = parseLesson(GetParam().text, "f7.lesson");
  ASSERT_TRUE(lesson) << lesson.error();
  auto plan = planLesson(*lesson);
  ASSERT_FALSE(plan) << "planned without a mistake";
  EXPECT_EQ(plan.error(), "f7.lesson:" + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Rows, MisplannedLesson, ::testing::ValuesIn(kMisplanned), g6test::byName);

// The example of docs/LESSONS.md as it reads: every line form, with comments after values,
// Persian and ASCII digits, and a mixed answer kept as its improper fraction.
TEST(LessonFile, TheExampleReadsAsWritten) {
  auto lesson = parseLesson(g6test::exampleLesson(), "example.lesson");
  ASSERT_TRUE(lesson) << lesson.error();
  EXPECT_EQ(lesson->title, "تقریب");
  EXPECT_EQ(lesson->subject, "Riazi");
  EXPECT_EQ(lesson->number, 7);
  ASSERT_EQ(lesson->pages.size(), 3u);
  EXPECT_EQ(lesson->pages[0].picture, "number-line 40 50 mark 47");
  ASSERT_GE(lesson->questions.size(), 7u);
  std::vector<QuestionKind> kinds;
  for (const Question& q : lesson->questions) kinds.push_back(q.kind);
  for (QuestionKind kind : {QuestionKind::Number, QuestionKind::Choice, QuestionKind::Order,
                            QuestionKind::Match})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end());
  const auto mixed = std::find_if(lesson->questions.begin(), lesson->questions.end(),
                                  [](const Question& q) { return q.written.size() == 2; });
  ASSERT_NE(mixed, lesson->questions.end());
  EXPECT_EQ(mixed->answers, (std::vector<std::string>{"7/2", "3.5"}));
  ASSERT_EQ(lesson->items.size(), 2u);
  EXPECT_EQ(lesson->items[1].names.size(), 13u);
  EXPECT_EQ(lesson->items[1].names.back(), "r_f7_i13");
}

// A file beyond its size is refused before it is read, as one that cannot be read at all.
TEST(LessonFile, AFileTooLargeOrMissingIsRefused) {
  const auto folder = std::filesystem::temp_directory_path() / ("g6-lesson-size-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto big = folder / "f7.lesson";
  {
    std::ofstream out(big);
    out << std::string(kMaxFileBytes + 1, '#');
  }
  auto read = readLesson(big);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), big.string() + ":0: is 1048577 bytes, past 1048576");
  auto missing = readLesson(folder / "f8.lesson");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error(), ::testing::StartsWith((folder / "f8.lesson").string() + ":0: cannot be read"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace grade6::lesson
