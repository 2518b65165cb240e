// A lesson file built into its modules and archive: what is written, and that a mistake writes
// nothing; every exercise with its own set of questions; the pictures drawn and read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <set>

#include "platform/render/text_extents.hpp"
#include "platform/storage/storage.hpp"
#include "platform/zip/zip_archive.hpp"
#include "tests/lesson/lesson_fixture.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/lesson/lesson_build.hpp"
#include "tools/lesson/lesson_pictures.hpp"
#include "tools/lesson/lesson_table.hpp"

namespace grade6::lesson {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Every file below the folder, by its path relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files.insert(fs::relative(entry.path(), folder).string());
  return files;
}

TEST(LessonBuild, TheExampleIsWrittenAsTheServerServesIt) {
  g6test::TempDir folder("g6-lesson-build");
  const fs::path file = folder.path() / "Riazi" / "f7.lesson";
  write(file, g6test::exampleLesson());
  auto lines = buildLessonFile(file, folder.path() / "out", g6test::narrator());
  ASSERT_TRUE(lines) << lines.error();
  ASSERT_EQ(lines->size(), 14u);
  EXPECT_THAT((*lines)[0], StartsWith("r_f7_a1: explanation, pages 1-3 (گرد کردن به نزدیک‌ترین ده، "));
  EXPECT_THAT((*lines)[13], StartsWith("r_f7_i13: exercise, 3 questions: "));

  auto archive = platform::ZipArchive::open(folder.path() / "out" / "f7.zip");
  ASSERT_TRUE(archive) << archive.error();
  std::vector<std::string> names;
  for (const auto& entry : archive->entries()) names.push_back(entry.name);
  ASSERT_EQ(names.size(), 15u);
  EXPECT_EQ(names[0], "f7/");
  EXPECT_EQ(names[1], "f7/r_f7_a1.movie");
  EXPECT_EQ(names[14], "f7/r_f7_i13.movie");
  // The unpacked modules are the archive's, byte for byte.
  for (std::size_t i = 1; i < names.size(); ++i) {
    auto inside = archive->inflate(i, platform::ZipArchive::kAnySize);
    ASSERT_TRUE(inside);
    auto unpacked = platform::readWholeFile(folder.path() / "out" / names[i]);
    ASSERT_TRUE(unpacked) << names[i];
    EXPECT_EQ(*inside, *unpacked) << names[i];
  }
  // Nothing is left beside them.
  EXPECT_EQ(filesBelow(folder.path() / "out").size(), 2u + 14u);
}

// A mistake found only once the pages are laid out (the text too long for its lines) or once
// a picture is read, after the file itself read well: the folder keeps what it had.
TEST(LessonBuild, AMistakeWritesNothing) {
  g6test::TempDir folder("g6-lesson-nothing");
  write(folder.path() / "out" / "f7.zip", "an older archive");
  write(folder.path() / "out" / "f7" / "r_f7_a1.movie", "an older module");
  const auto before = filesBelow(folder.path() / "out");

  std::string example = g6test::exampleLesson();
  const std::string picture = "picture: bars ۳۸=38 ۵۱=51";
  ASSERT_NE(example.find(picture), std::string::npos);
  const struct {
    std::string text;
    std::string line;
  } kMistakes[] = {
      {std::string(example).replace(example.find(picture), picture.size(), "picture: file missing.png"),
       "the picture file " + (folder.path() / "Riazi" / "pictures" / "missing.png").string() +
           " cannot be read"},
      {std::string(example).replace(example.find("hint: رقم یکان"), 0,
                                    "hint: " + std::string(40, 'x') + " " + std::string(40, 'y') +
                                        " " + std::string(40, 'z') + "\n#"),
       "the hint does not fit on 2 lines; shorten it"},
  };
  for (const auto& mistake : kMistakes) {
    const fs::path file = folder.path() / "Riazi" / "f7.lesson";
    write(file, mistake.text);
    auto lines = buildLessonFile(file, folder.path() / "out", g6test::narrator());
    ASSERT_FALSE(lines);
    EXPECT_THAT(lines.error(), StartsWith(file.string() + ":"));
    EXPECT_THAT(lines.error(), HasSubstr(": " + mistake.line));
    EXPECT_EQ(filesBelow(folder.path() / "out"), before);
    EXPECT_EQ(g6test::fileText(folder.path() / "out" / "f7.zip"), "an older archive");
  }
}

// No two exercises ask the same set, the same file gives the same sets, and the sets together
// ask every question of the bank; a quiz takes one question from each stretch of the bank.
TEST(LessonPlan, EveryExerciseHasASetOfItsOwnAndTheQuizSpansTheBank) {
  auto lesson = parseLesson(g6test::exampleLesson(), "example.lesson");
  ASSERT_TRUE(lesson) << lesson.error();
  auto plan = planLesson(*lesson);
  ASSERT_TRUE(plan) << plan.error();
  std::set<std::vector<int>> sets;
  std::set<int> asked;
  for (const PlannedModule& m : plan->modules) {
    if (m.kind != ItemKind::Exercise) continue;
    std::vector<int> set = m.questions;
    std::sort(set.begin(), set.end());
    EXPECT_EQ(std::set<int>(set.begin(), set.end()).size(), 3u) << m.name;
    EXPECT_TRUE(sets.insert(set).second) << m.name << " asks the set of another exercise";
    asked.insert(set.begin(), set.end());
  }
  EXPECT_EQ(sets.size(), 13u);
  EXPECT_EQ(asked.size(), lesson->questions.size());
  auto again = planLesson(*lesson);
  ASSERT_TRUE(again);
  for (std::size_t i = 0; i < plan->modules.size(); ++i)
    EXPECT_EQ(again->modules[i].questions, plan->modules[i].questions);

  // olum lesson 1: a1, i1 and az1; a quiz of 5 from a bank of 10.
  std::string olum = "lesson: زنگ علوم\nsubject: olum\nnumber: 1\nbook: درس ۱\npage: الف\ntext: ب\n";
  for (int k = 1; k <= 10; ++k)
    olum += "question: number\ntext: پرسش " + std::to_string(k) + "\nanswer: " + std::to_string(k) +
            "\nhint: راهنمای " + std::to_string(k) + "\n";
  olum += "items:\no_f1_a1: page 1\no_f1_i1: exercise 3\no_f1_az1: quiz 5\n";
  auto science = parseLesson(olum, "f1.lesson");
  ASSERT_TRUE(science) << science.error();
  auto quizPlan = planLesson(*science);
  ASSERT_TRUE(quizPlan) << quizPlan.error();
  ASSERT_EQ(quizPlan->modules.size(), 3u);
  EXPECT_EQ(quizPlan->modules[2].name, "o_f1_az1");
  std::vector<int> quiz = quizPlan->modules[2].questions;
  std::sort(quiz.begin(), quiz.end());
  ASSERT_EQ(quiz.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(quiz[i] / 2, i) << "one from each stretch of two";
}

struct Drawn {
  const char* name;
  const char* value;
  std::vector<std::string> texts;
};

const Drawn kDrawn[] = {
    {"NumberLine", "number-line -3 3 mark -2", {"−۳", "−۲", "−۱", "۰", "۱", "۲", "۳", "−۲"}},
    {"LongNumberLine", "number-line 0 20", {"۰", "۵", "۱۰", "۱۵", "۲۰"}},
    {"FractionBars", "fraction-bars 1/5 3/5", {"۱/۵", "۳/۵"}},
    {"FractionCircles", "fraction-circles 3/4", {"۳/۴"}},
    {"Grid", "grid 2 2 A(1,2)", {"۰", "۱", "۲", "۱", "۲", "A"}},
    {"Rectangle", "shape rectangle 5 3", {"۵", "۳"}},
    {"Circle", "shape circle 2.5", {"۲٫۵"}},
    {"Box", "shape box 4 3 2", {"۴", "۲", "۳"}},
    {"BareShape", "shape triangle", {}},
    {"Angle", "angle 60", {"۶۰°"}},
    {"Bars", "bars شنبه=4 یکشنبه=7", {"شنبه", "۴", "یکشنبه", "۷"}},
    {"Pie", "pie الف=1 ب=3", {"الف ۱", "ب ۳"}},
};

class DrawnPictureTest : public ::testing::TestWithParam<Drawn> {};

// Each drawn picture is a PNG of the size asked for, with its numbers and names as texts inside it.
TEST_P(DrawnPictureTest, IsAPngWithItsTexts) {
  auto drawn = drawPicture(GetParam().value, 324, 259, "");
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_THAT(drawn->address, StartsWith("data:image/png;base64,iVBOR"));
  std::vector<std::string> texts;
  for (const PictureText& t : drawn->texts) {
    texts.push_back(t.text);
    EXPECT_GE(t.x, 0);
    EXPECT_LE(t.x, 324);
    EXPECT_GE(t.y, 0);
    EXPECT_LE(t.y, 259);
  }
  EXPECT_EQ(texts, GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(Rows, DrawnPictureTest, ::testing::ValuesIn(kDrawn), g6test::byName);

void savePng(const fs::path& file, int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, 0x336699);
  ASSERT_EQ(IMG_SavePNG(surface, file.c_str()), 0);
  SDL_FreeSurface(surface);
}

// A file picture is embedded as it is, within its bounds: bytes, pixels a side, its kind, and
// what the app's decoder takes.
TEST(FilePicture, IsEmbeddedWithinItsBounds) {
  g6test::TempDir folder("g6-lesson-pictures");
  savePng(folder.path() / "map.png", 40, 30);
  auto drawn = drawPicture("file map.png", 0, 0, folder.path());
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_EQ(drawn->width, 40);
  EXPECT_EQ(drawn->height, 30);
  auto bytes = platform::readWholeFile(folder.path() / "map.png");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(drawn->address,
            "data:image/png;base64," +
                tools::base64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));

  savePng(folder.path() / "wide.png", kMaxPictureFileSide + 1, 2);
  fs::copy_file(folder.path() / "map.png", folder.path() / "map.jpg");
  write(folder.path() / "broken.png", std::string(g6test::fileText(folder.path() / "map.png")).substr(0, 40));
  write(folder.path() / "big.png", std::string(kMaxPictureFileBytes + 1, 'x'));
  const std::pair<const char*, std::string> kRefused[] = {
      {"file wide.png", "the picture file wide.png is 2049x2, past 2048 a side"},
      {"file map.jpg", "the picture file map.jpg is not of the kind its name says"},
      {"file broken.png", "the picture file broken.png does not decode: "},
      {"file big.png", "the picture file big.png is 2097153 bytes, past 2097152"},
  };
  for (const auto& [value, error] : kRefused) {
    auto refused = drawPicture(value, 0, 0, folder.path());
    ASSERT_FALSE(refused) << value;
    EXPECT_THAT(refused.error(), StartsWith(error)) << value;
  }
}

// What does not fit its place on the screen is refused at its line: a question of three lines,
// an option wider than its button.
TEST(LessonBuild, WhatDoesNotFitIsRefusedAtItsLine) {
  std::string example = g6test::exampleLesson();
  const std::string text = "text: ۶۳ را به نزدیک‌ترین ده گرد کن.";
  const std::string right = "right: ۷۰\n";
  ASSERT_NE(example.find(text), std::string::npos);
  const auto lineOf = [&](const std::string& what) {
    return 1 + static_cast<int>(std::count(example.begin(), example.begin() + example.find(what), '\n'));
  };
  const int question = lineOf(text) - 1, choice = lineOf(right) - 2;
  const struct {
    std::string text;
    std::string line;
  } kTooBig[] = {
      {std::string(example).replace(example.find(text), text.size(),
                                    text + " این پرسش را بسیار بلند می‌نویسیم تا از دو سطر هم بیرون بزند و دیگر در"
                                           " جای خود ننشیند؛ پس باز هم واژه‌های تازه می‌آوریم و"
                                           " باز هم ادامه می‌دهیم تا سطر سوم هم پر شود."),
       "example.lesson:" + std::to_string(question) + ": the question's text does not fit on 2 lines"},
      {std::string(example).replace(example.find(right), right.size(), "right: ۷۰ که از همه نزدیک‌تر است\n"),
       "example.lesson:" + std::to_string(choice) + ": the option «۷۰ که از همه نزدیک‌تر است» is too wide for its button"},
  };
  // A page beside its picture holds fewer characters than 300 when its words are long.
  const std::string page = "text: ۴۷ فقط ۳ واحد با ۵۰ فاصله دارد؛ پس ۴۷ ≈ ۵۰.";
  const std::string tiles = "tiles: ۲٫۵ | ۰٫۲۵ | ۲۵ | ۲٫۰۵";
  const std::string pair = "pair: نزدیک به صفر = fraction-bars 1/8";
  ASSERT_NE(example.find(page), std::string::npos);
  const std::vector<std::pair<std::string, std::string>> kMore = {
      {std::string(example).replace(example.find(page), page.size(),
                                    "text: این جمله را کمی بلند می‌نویسیم تا در دو سطر کنار شکل جا بگیرد.\n"
                                    "text: جملهٔ دوم را هم بلند می‌نویسیم تا باز در دو سطر کنار شکل بنشیند.\n"
                                    "text: جملهٔ سوم نیز همین‌قدر بلند است و دو سطر کنار شکل را می‌گیرد."),
       "example.lesson:" + std::to_string(lineOf("page: گرد کردن به نزدیک‌ترین ده")) +
           ": the page's text does not fit: it takes 8 lines and a page holds 7 beside its "
           "picture; shorten it or split the page"},
      // Five lines of stacked fractions are taller than seven plain ones.
      {std::string(example).replace(example.find(page), page.size(),
                                    "text: ۷/۳ یعنی ۲ واحد کامل و ۱/۳ دیگر؛ آن را به صورت ۲ ۱/۳ می‌نویسیم.\n"
                                    "text: مثال: ۲ ۱/۲ + ۱ ۳/۴ را حساب کنیم: ۲ + ۱ = ۳؛ ۱/۲ + ۳/۴ = ۲/۴ + ۳/۴ = ۵/۴ "
                                    "که ۱ ۱/۴ است؛ پس جواب ۴ ۱/۴ است."),
       "example.lesson:" + std::to_string(lineOf("page: گرد کردن به نزدیک‌ترین ده")) +
           ": the page's text does not fit above its buttons: its stacked fractions make its lines "
           "taller; shorten it or split the page"},
      // A run of mathematics stays on one line, and this one is wider than a line.
      {std::string(example).replace(example.find(page), page.size(),
                                    "text: ۱ + ۲ + ۳ + ۴ + ۵ + ۶ + ۷ + ۸ + ۹ + ۱۰ + ۱۱ + ۱۲ + ۱۳ + ۱۴ + ۱۵ = ۱۲۰"),
       "example.lesson:" + std::to_string(lineOf("page: گرد کردن به نزدیک‌ترین ده")) +
           ": «۱ + ۲ + ۳ + ۴ + ۵ + ۶ + ۷ + ۸ + ۹ + ۱۰ + ۱۱ + ۱۲ + ۱۳ + ۱۴ + ۱۵ = ۱۲۰» is too wide for a "
           "line of the page"},
      {[&] {
         std::string text = example;
         for (const std::string line : {tiles, std::string("order: ۰٫۲۵ | ۲٫۰۵ | ۲٫۵ | ۲۵")}) {
           const auto at = text.find(line);
           std::string wide = line;
           wide.replace(wide.find("۲٫۰۵"), std::string("۲٫۰۵").size(), "۲٫۰۵۰۰۰۰۰۰۰۰");
           if (at != std::string::npos) text.replace(at, line.size(), wide);
         }
         return text;
       }(),
       "example.lesson:" + std::to_string(lineOf(tiles) - 2) + ": the tile «۲٫۰۵۰۰۰۰۰۰۰۰» is too wide for its box"},
      {std::string(example).replace(example.find(pair), pair.size(), "pair: نزدیک به صفر صفر صفر = fraction-bars 1/8"),
       "example.lesson:" + std::to_string(lineOf(pair) - 4) + ": the word «نزدیک به صفر صفر صفر» is too wide for its box"},
  };
  for (const auto& [text, line] : kMore) {
    auto lesson = parseLesson(text, "example.lesson");
    ASSERT_TRUE(lesson) << lesson.error();
    LessonBuilder builder(g6test::narrator());
    auto built = builder.build(*lesson, "");
    ASSERT_FALSE(built) << line;
    EXPECT_EQ(built.error(), line);
  }
  for (const auto& row : kTooBig) {
    auto lesson = parseLesson(row.text, "example.lesson");
    ASSERT_TRUE(lesson) << lesson.error();
    LessonBuilder builder(g6test::narrator());
    auto built = builder.build(*lesson, "");
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), row.line);
  }
}

}  // namespace
}  // namespace grade6::lesson

namespace grade6::lesson {
namespace {

// The table of docs/LESSONS.md is the one the tool makes of the lesson files there.
TEST(CoverageTable, TheDocsShowTheFiles) {
  auto table = coverageTable(g6test::sourceFile("tools/make-content/lessons"));
  ASSERT_TRUE(table) << table.error();
  const std::string docs = g6test::fileText(g6test::sourceFile("docs/LESSONS.md"));
  EXPECT_EQ(g6test::between(docs, "<!-- coverage table begin -->", "<!-- coverage table end -->"), *table)
      << "run grade6-lesson table tools/make-content/lessons and put its output in docs/LESSONS.md";
}

// One row a lesson, by subject and number, from what each file says.
TEST(CoverageTable, HasARowForEachLessonFile) {
  g6test::TempDir folder("g6-lesson-table");
  write(folder.path() / "Riazi" / "f7.lesson", g6test::exampleLesson());
  write(folder.path() / "Riazi" / "notes.txt", "not a lesson");
  auto table = coverageTable(folder.path());
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(*table,
            "### Riazi\n\n"
            "| lesson | title | book lesson | topics | pages | questions |\n"
            "|---|---|---|---|---|---|\n"
            "| 7 | تقریب | فصل ۷ کتاب ریاضی ششم: تقریب | گرد کردن به نزدیک‌ترین ده، گرد کردن عددهای "
            "اعشاری، تخمین حاصل جمع | 3 | 8 |\n\n");
  write(folder.path() / "olum" / "f2.lesson", "lesson: x\n");
  auto broken = coverageTable(folder.path());
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error(), StartsWith((folder.path() / "olum" / "f2.lesson").string() + ":1: "));
}

}  // namespace
}  // namespace grade6::lesson

namespace grade6::lesson {
namespace {

// The placed lines of a page module's first page: {x, y, text}, in the order the script holds
// them (the paragraphs' lines first).
struct ShownLine {
  double y;
  std::string text;
};
std::vector<ShownLine> pageLines(const std::string& document) {
  const std::string script = nlohmann::json::parse(document).at("script").get<std::string>();
  const auto from = script.find("texts = {"), to = script.find("pictures = {", from);
  std::vector<ShownLine> lines;
  std::size_t at = from;
  while ((at = script.find("{", at + 1)) < to) {
    const auto comma = script.find(", ", at), quote = script.find('"', at);
    const double y = std::stod(script.substr(comma + 2));
    const auto end = script.find('"', quote + 1);
    lines.push_back({y, script.substr(quote + 1, end - quote - 1)});
    at = end;
  }
  return lines;
}

// Lines with stacked fractions stand apart by their own height, so that one line's denominator
// never meets the next one's numerator; plain lines keep their step.
TEST(LessonBuild, LinesOfFractionsStandClearOfEachOther) {
  std::string example = g6test::exampleLesson();
  const std::string page = "text: ۴۷ فقط ۳ واحد با ۵۰ فاصله دارد؛ پس ۴۷ ≈ ۵۰.";
  ASSERT_NE(example.find(page), std::string::npos);
  example.replace(example.find(page), page.size(),
                  "text: مثال: ۱/۵ + ۲/۵ = ۳/۵ و ۳/۴ − ۱/۸ = ۵/۸ و ۲ ۱/۳ + ۱/۳ = ۲ ۲/۳ و ۵/۶ − ۱/۶ = ۴/۶\n"
                  "text: ۷/۳ یعنی ۲ ۱/۳");
  auto lesson = parseLesson(example, "example.lesson");
  ASSERT_TRUE(lesson) << lesson.error();
  LessonBuilder builder(g6test::narrator());
  auto built = builder.build(*lesson, "");
  ASSERT_TRUE(built) << built.error();
  const auto lines = pageLines(built->modules.front().document);
  platform::TextExtents extents;
  const auto ink = [&](const ShownLine& line) { return extents.inkIn(line.text, 24, {0, line.y, 0, 0}, 1.2); };
  int fractionPairs = 0;
  for (std::size_t i = 0; i + 1 < lines.size() && lines[i + 1].y > lines[i].y; ++i) {
    SCOPED_TRACE(lines[i].text + " / " + lines[i + 1].text);
    const platform::Rect above = ink(lines[i]), below = ink(lines[i + 1]);
    EXPECT_LT(above.y + above.height, below.y);
    if (lines[i].text.find('/') != std::string::npos) ++fractionPairs;
  }
  EXPECT_GE(fractionPairs, 2);
}

}  // namespace
}  // namespace grade6::lesson
