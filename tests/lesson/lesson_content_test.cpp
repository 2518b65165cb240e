// What a pupil may expect of every lesson file of the sample content (and of the example of
// docs/LESSONS.md), beyond what the tool refuses: questions not asked twice, hints that help
// with their own question and do not give its answer away, choices whose right option does not
// stand out, a narration of every page and question that says its own text, and nothing under
// the player's panel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <regex>

#include "tests/lesson/lesson_fixture.hpp"
#include "tools/lesson/lesson_build.hpp"
#include "tools/lesson/lesson_numbers.hpp"
#include "tools/lesson/spoken_maths.hpp"
#include "tools/make-content/module_scripts.hpp"

namespace grade6::lesson {
namespace {

namespace fs = std::filesystem;

struct Loaded {
  std::string group;  // the subject, or "example"
  LessonFile lesson;
  BuiltLesson built;
};

// Every file read and built once for the whole suite, its narrations spoken ahead on every core.
const std::vector<Loaded>& everyLesson() {
  static const std::vector<Loaded> kLessons = [] {
    std::vector<std::pair<std::string, LessonFile>> read;
    auto example = parseLesson(g6test::exampleLesson(), "docs/LESSONS.md example");
    EXPECT_TRUE(example) << example.error();
    if (example) read.emplace_back("example", std::move(*example));
    for (const fs::path& file : g6test::sampleLessonFiles()) {
      auto lesson = readLesson(file);
      EXPECT_TRUE(lesson) << lesson.error();
      if (lesson) read.emplace_back(lesson->subject, std::move(*lesson));
    }
    std::vector<std::string> texts;
    for (const auto& [group, lesson] : read)
      for (const std::string& t : LessonBuilder::narrations(lesson)) texts.push_back(t);
    EXPECT_TRUE(g6test::narrator().speakAll(texts));
    std::vector<Loaded> loaded;
    LessonBuilder builder(g6test::narrator());
    for (auto& [group, lesson] : read) {
      const fs::path pictures =
          g6test::sourceFile("tools/make-content/lessons") / lesson.subject / "pictures";
      auto built = builder.build(lesson, pictures);
      EXPECT_TRUE(built) << built.error();
      if (built) loaded.push_back({group, std::move(lesson), std::move(*built)});
    }
    return loaded;
  }();
  return kLessons;
}

std::string at(const LessonFile& lesson, int line) {
  return lesson.file + ":" + std::to_string(line);
}

// The words of a text, as ASCII digits, without the punctuation around them.
std::vector<std::string> tokens(std::string_view text) {
  std::string t = asciiDigits(text);
  for (std::string_view mark : {"،", "؛", "؟", "«", "»", ".", ":", "(", ")", "!", ","})
    for (std::size_t p; (p = t.find(mark)) != std::string::npos;) t.replace(p, mark.size(), " ");
  std::vector<std::string> out;
  std::istringstream in(t);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool hasDigit(std::string_view text) {
  return asciiDigits(text).find_first_of("0123456789") != std::string::npos;
}

// The hint holds `answer` as a number of its own (not inside a longer one) or, for words, as text.
bool holds(const std::string& hint, const std::string& answer) {
  if (!hasDigit(answer)) return hint.find(answer) != std::string::npos;
  const std::string spaced = " " + [&] {
    std::string joined;
    for (const auto& w : tokens(hint)) joined += w + " ";
    return joined;
  }();
  std::string wanted;
  for (const auto& w : tokens(answer)) wanted += w + " ";
  return spaced.find(" " + wanted) != std::string::npos;
}

// The kind of an option: a whole number, fraction, mixed number, decimal or percent, a text
// with numbers in it, or words.
std::string formOf(const std::string& option) {
  const std::string t = asciiDigits(option);
  static const std::pair<std::regex, const char*> kForms[] = {
      {std::regex("^-?[0-9]+$"), "whole"},
      {std::regex("^-?[0-9]+/[0-9]+$"), "fraction"},
      {std::regex("^-?[0-9]+ [0-9]+/[0-9]+$"), "mixed"},
      {std::regex("^-?[0-9]+\\.[0-9]+$"), "decimal"},
      {std::regex("^-?[0-9.]+ ?(%|٪)$"), "percent"},
  };
  for (const auto& [pattern, form] : kForms)
    if (std::regex_match(t, pattern)) return form;
  return hasDigit(t) ? "text with numbers" : "words";
}

// A hint that only says to try: said of any question, it helps with none.
const char* const kGeneric[] = {"دوباره فکر کن", "بیشتر دقت کن", "دقت کن", "دوباره بخوان",
                                "دوباره امتحان کن", "کمی فکر کن", "با دقت بخوان"};

TEST(LessonContent, NoQuestionIsAskedTwiceWithinASubject) {
  std::map<std::pair<std::string, std::string>, std::string> seen;
  for (const Loaded& l : everyLesson())
    for (const Question& q : l.lesson.questions) {
      auto [it, added] = seen.try_emplace({l.group, q.text}, at(l.lesson, q.line));
      EXPECT_TRUE(added) << at(l.lesson, q.line) << " asks what " << it->second << " asks: " << q.text;
    }
}

TEST(LessonContent, EveryHintIsItsOwnAndKeepsTheAnswer) {
  std::map<std::pair<std::string, std::string>, std::string> seen;
  for (const Loaded& l : everyLesson())
    for (const Question& q : l.lesson.questions) {
      const std::string where = at(l.lesson, q.hintLine);
      auto [it, added] = seen.try_emplace({l.group, q.hint}, where);
      EXPECT_TRUE(added) << where << ": the hint of " << it->second << " again";
      EXPECT_GE(tokens(q.hint).size(), 3u) << where << ": a hint of a word or two says little";
      for (const char* generic : kGeneric) {
        std::string rest = q.hint;
        for (std::size_t p; (p = rest.find(generic)) != std::string::npos;) rest.erase(p, std::string(generic).size());
        EXPECT_GE(tokens(rest).size(), 2u) << where << ": «" << generic << "» alone helps with no question";
      }
      switch (q.kind) {
        case QuestionKind::Number:
          for (const auto& answer : q.written) EXPECT_FALSE(holds(q.hint, answer)) << where << ": holds the answer " << answer;
          for (const auto& answer : q.answers) EXPECT_FALSE(holds(q.hint, answer)) << where << ": holds the answer " << answer;
          break;
        case QuestionKind::Choice:
          EXPECT_FALSE(holds(q.hint, q.right)) << where << ": holds the right option " << q.right;
          break;
        case QuestionKind::Order: {
          std::size_t from = 0;
          bool all = true;
          for (const auto& tile : q.order) {
            const auto found = q.hint.find(tile, from);
            all = all && found != std::string::npos;
            if (found != std::string::npos) from = found + tile.size();
          }
          EXPECT_FALSE(all) << where << ": gives the whole order";
          break;
        }
        case QuestionKind::Match:
          break;
      }
    }
}

TEST(LessonContent, AChoicesOptionsShareOneForm) {
  for (const Loaded& l : everyLesson())
    for (const Question& q : l.lesson.questions) {
      if (q.kind != QuestionKind::Choice) continue;
      const std::string where = at(l.lesson, q.line);
      const std::string form = formOf(q.right);
      for (const auto& wrong : q.wrong)
        EXPECT_EQ(formOf(wrong), form) << where << ": «" << wrong << "» is not of the form of «" << q.right << "»";
      const double right = characters(q.right);
      const double wrongs = (characters(q.wrong[0]) + characters(q.wrong[1])) / 2.0;
      EXPECT_TRUE(std::abs(right - wrongs) <= 4 || (right <= 1.5 * wrongs && wrongs <= 1.5 * right))
          << where << ": the right option is " << right << " characters, the wrong ones " << wrongs << " on average";
    }
}

// The narrations are the texts: each page's and question's sound asset is its own text spoken
// (its title and paragraphs, with the mathematics in words), and the words of the text are all
// said, in their order.
TEST(LessonContent, EveryPageAndQuestionSaysItsOwnText) {
  const auto saysEveryWord = [](const std::string& text, const std::string& spoken, const std::string& where) {
    std::size_t from = 0;
    for (const std::string& word : tokens(text)) {
      // Words of Persian letters (U+0600 to U+06FF); the signs are said in words of their own.
      const auto lead = static_cast<unsigned char>(word[0]);
      if (hasDigit(word) || lead < 0xD8 || lead > 0xDB) continue;
      const auto found = spoken.find(word, from);
      EXPECT_NE(found, std::string::npos) << where << ": the narration leaves out «" << word << "»";
      if (found != std::string::npos) from = found + word.size();
    }
  };
  for (const Loaded& l : everyLesson()) {
    for (const Page& page : l.lesson.pages) saysEveryWord(page.title + " " + [&] {
        std::string all;
        for (const auto& t : page.texts) all += t + " ";
        return all;
      }(), pageNarration(page), at(l.lesson, page.line));
    for (const Question& q : l.lesson.questions) saysEveryWord(q.text, spokenText(q.text), at(l.lesson, q.line));
    for (const BuiltModule& module : l.built.modules) {
      const auto doc = nlohmann::json::parse(module.document);
      const std::string script = doc["script"];
      const PlannedModule& plan = *std::find_if(l.built.plan.modules.begin(), l.built.plan.modules.end(),
                                                [&](const PlannedModule& p) { return p.name == module.name; });
      for (int index : plan.pages) {
        const Page& page = l.lesson.pages[index];
        const std::string voice = "voice_" + std::to_string(index + 1);
        EXPECT_EQ(doc["assets"].value(voice, ""), *g6test::narrator().speak(pageNarration(page))) << module.name << " " << voice;
        EXPECT_THAT(script, ::testing::HasSubstr("{title = " + tools::luaString(page.title) + ", voice = \"" + voice + "\""))
            << module.name << " does not play " << voice << " on its page";
      }
      for (int index : plan.questions) {
        const Question& q = l.lesson.questions[index];
        const std::string voice = "voice_q" + std::to_string(index + 1);
        EXPECT_EQ(doc["assets"].value(voice, ""), *g6test::narrator().speak(spokenText(q.text))) << module.name << " " << voice;
        const auto prompt = script.find("prompt = " + tools::luaString(q.text) + ",");
        ASSERT_NE(prompt, std::string::npos) << module.name;
        const auto own = script.find("voice = ", prompt);
        EXPECT_EQ(script.compare(own, voice.size() + 10, "voice = \"" + voice + "\""), 0)
            << module.name << " reads another text for «" << q.text << "»";
      }
    }
  }
}

// Every module of every file, as the module checker sees it: it loads, its script runs through
// the checker's taps, and nothing of it lies in the band of the player's panel.
TEST(LessonContent, EveryModulePassesTheModuleChecker) {
  for (const Loaded& l : everyLesson()) {
    const auto checked = checkModules(l.lesson, l.built);
    EXPECT_TRUE(checked) << checked.error();
  }
}

}  // namespace
}  // namespace grade6::lesson
