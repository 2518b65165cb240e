// The example lesson's modules played as the player plays them, with pointer input at the
// controls' centres: an explanation turned page by page, each page spoken, and every exercise
// finished through its answers in whatever order it asks them, each question read aloud and
// heard again on "listen". A choice's right option takes each of the three places alike.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "tests/lesson/lesson_fixture.hpp"
#include "tests/movie/played_module.hpp"
#include "tools/lesson/lesson_build.hpp"
#include "tools/lesson/page_script.hpp"
#include "tools/make-content/module_scripts.hpp"
#include "tools/make-content/persian_words.hpp"
#include "tools/module-check/panel_band.hpp"

namespace grade6::lesson {
namespace {

using ::testing::HasSubstr;

struct Example {
  LessonFile lesson;
  BuiltLesson built;
};

const Example& example() {
  static const Example kExample = [] {
    auto lesson = parseLesson(g6test::exampleLesson(), "example.lesson");
    EXPECT_TRUE(lesson) << lesson.error();
    LessonBuilder builder(g6test::narrator());
    auto built = builder.build(*lesson, "");
    EXPECT_TRUE(built) << built.error();
    return Example{std::move(*lesson), std::move(*built)};
  }();
  return kExample;
}

// An improper fraction as the book writes it, a mixed number ("7/3": "2 1/3"); empty for
// anything else.
std::string asMixed(const std::string& answer) {
  int top = 0, bottom = 0, length = 0;
  if (std::sscanf(answer.c_str(), "%d/%d%n", &top, &bottom, &length) != 2 ||
      length != static_cast<int>(answer.size()) || bottom <= 0 || top <= bottom || top % bottom == 0)
    return {};
  return std::to_string(top / bottom) + " " + std::to_string(top % bottom) + "/" +
         std::to_string(bottom);
}

class LessonPlayTest : public g6test::PlayedModuleTest {
 protected:
  void play(const std::string& document, const std::string& name) {
    log.clear();
    loadReady(document, name);
    panel.look();
    ASSERT_TRUE(layer->scriptRunning()) << name;
  }
  std::string caption(const std::string& name) const {
    auto* b = dynamic_cast<const platform::Button*>(stage.findVisible(name));
    return b ? b->look().caption : std::string();
  }
};

TEST_F(LessonPlayTest, AnExplanationTurnsItsPagesAndSpeaksEach) {
  const BuiltModule& module = example().built.modules.front();
  ASSERT_EQ(module.name, "r_f7_a1");
  play(module.document, module.name);
  const auto& pages = example().lesson.pages;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_EQ(labelText("title"), pages[p].title);
    EXPECT_EQ(labelText("counter"), "صفحهٔ " + tools::persianNumber(static_cast<int>(p) + 1) + " از ۳");
    EXPECT_NE(labelText("text_1"), "");
    EXPECT_EQ(stage.findVisible("picture_1") != nullptr, !pages[p].picture.empty());
    const std::string voice = "voice_" + std::to_string(p + 1);
    EXPECT_EQ(played(voice), 1);
    ASSERT_TRUE(tap(kListen));
    EXPECT_EQ(played(voice), 2);
    EXPECT_EQ(stage.findVisible(kPreviousPage) != nullptr, p > 0);
    EXPECT_EQ(stage.findVisible(kNextPage) != nullptr, p + 1 < pages.size());
    if (p + 1 < pages.size()) ASSERT_TRUE(tap(kNextPage));
  }
  // Back a page: the second again, spoken again, its picture gone with the third's.
  ASSERT_TRUE(tap(kPreviousPage));
  EXPECT_EQ(labelText("title"), pages[1].title);
  EXPECT_EQ(played("voice_2"), 3);
  EXPECT_EQ(stage.findVisible("picture_1"), nullptr);
  for (const auto& line : log.lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("stopped")));
}

// Every exercise, answered as a pupil would: the first question it asks wrongly first, then
// every one rightly. Each question is read aloud as it appears and again on "listen"; the wrong
// answer shows the question's own hint; one evaluate at the end with a band lost.
TEST_F(LessonPlayTest, EveryExerciseFinishesThroughItsAnswersInTheOrderItAsks) {
  LessonBuilder builder(g6test::narrator());
  std::map<std::string, int> firstAsked;
  int typedMixed = 0;
  for (const PlannedModule& plan : example().built.plan.modules) {
    if (plan.kind != ItemKind::Exercise) continue;
    SCOPED_TRACE(plan.name);
    const auto module = std::find_if(example().built.modules.begin(), example().built.modules.end(),
                                     [&](const BuiltModule& m) { return m.name == plan.name; });
    auto questions = builder.questionsOf(example().lesson, plan);
    ASSERT_TRUE(questions) << questions.error();
    host.evaluations.clear();
    play(module->document, plan.name);
    std::set<std::string> asked;
    for (int k = 1; k <= 3; ++k) {
      const std::string shown = labelText("question");
      const auto q = std::find_if(questions->begin(), questions->end(),
                                  [&](const tools::Question& c) { return c.promptLines.front() == shown; });
      ASSERT_NE(q, questions->end()) << "asks «" << shown << "», not one of its set";
      EXPECT_TRUE(asked.insert(q->prompt).second) << "asks «" << shown << "» twice";
      if (k == 1) ++firstAsked[q->prompt];
      // Voices already heard in earlier exercises count on: a question is heard once on
      // appearing, and once more on "listen".
      const int heard = played(q->voice), wrongs = played("wrong");
      ASSERT_FALSE(sound.played().empty());
      EXPECT_EQ(sound.played().back(), q->voice) << "not read aloud on appearing";
      ASSERT_TRUE(tap("listen"));
      EXPECT_EQ(played(q->voice), heard + 1);
      const std::string ks = std::to_string(k);
      // The first one wrongly first.
      if (k == 1) {
        switch (q->kind) {
          case tools::AnswerKind::Choice:
            for (int place = 1; place <= 3; ++place)
              if (stage.findVisible("no_" + ks + "_" + std::to_string(place))) {
                ASSERT_TRUE(tap("no_" + ks + "_" + std::to_string(place)));
                break;
              }
            break;
          case tools::AnswerKind::Number:
            ASSERT_TRUE(type("entry_" + ks, "9999"));
            break;
          case tools::AnswerKind::Order:
            ASSERT_TRUE(drag("tile_" + ks + "_" + std::to_string(q->order[1] + 1), "slot_" + ks + "_1"));
            break;
          case tools::AnswerKind::Match:
            ASSERT_TRUE(drag("word_" + ks + "_1", "pic_" + ks + "_" + std::to_string((q->wordPicture[0] + 1) % 3 + 1)));
            break;
        }
        EXPECT_EQ(labelText("hint"), q->hintLines.front());
        EXPECT_EQ(played("wrong"), wrongs + 1);
      }
      switch (q->kind) {
        case tools::AnswerKind::Choice: {
          std::set<std::string> captions;
          for (const std::string& name : {"ok_" + ks, "no_" + ks + "_1", "no_" + ks + "_2", "no_" + ks + "_3"})
            if (stage.findVisible(name)) captions.insert(caption(name));
          EXPECT_EQ(captions, std::set<std::string>(q->choices.begin(), q->choices.end()));
          EXPECT_EQ(caption("ok_" + ks), q->choices[q->right]);
          ASSERT_TRUE(tap("ok_" + ks));
          break;
        }
        case tools::AnswerKind::Number:
          // A sum above one is typed as a mixed number with the keypad's whole-part key.
          if (std::string mixed = asMixed(q->answer); !mixed.empty()) {
            ++typedMixed;
            ASSERT_TRUE(type("entry_" + ks, mixed));
          } else {
            ASSERT_TRUE(type("entry_" + ks, q->moreAnswers.empty() ? q->answer : q->moreAnswers.back()));
          }
          break;
        case tools::AnswerKind::Order:
          for (int j = 1; j <= 4; ++j)
            ASSERT_TRUE(drag("tile_" + ks + "_" + std::to_string(q->order[j - 1] + 1), "slot_" + ks + "_" + std::to_string(j)));
          break;
        case tools::AnswerKind::Match:
          for (int w = 1; w <= 3; ++w)
            ASSERT_TRUE(drag("word_" + ks + "_" + std::to_string(w), "pic_" + ks + "_" + std::to_string(q->wordPicture[w - 1] + 1)));
          break;
      }
      EXPECT_EQ(labelText("hint"), "");
      ASSERT_TRUE(tap("next")) << "no next after the right answer";
    }
    ASSERT_EQ(host.evaluations.size(), 1u);
    EXPECT_EQ(host.evaluations[0][1], 0) << "the best band is lost with the miss";
    EXPECT_THAT(labelText("done"), HasSubstr("۲ از ۳"));
    EXPECT_EQ(stage.findVisible("listen"), nullptr);
    for (const auto& line : log.lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("stopped")));
  }
  // Thirteen openings do not all begin with the same question of their sets.
  EXPECT_GT(firstAsked.size(), 3u);
  EXPECT_GT(typedMixed, 0);
}

// A typed number is right when its value is the answer's, in whatever form the keypad sends it;
// a fraction over nothing is no value, even where its top would make it right.
TEST_F(LessonPlayTest, ATypedNumberIsRightInEveryFormOfItsValue) {
  struct Case {
    const char* answer;
    const char* typed;
    bool right;
  };
  const Case cases[] = {
      {"4/3", "1 1/3", true},  {"4/3", "4/3", true},    {"4/3", "1 2/6", true},
      {"4/3", "8/6", true},    {"4/3", "1 1/4", false}, {"4/3", "2 1/3", false},
      {"4/3", "-1 1/3", false}, {"-4/3", "-1 1/3", true}, {"0", "0 0/0", false},
      {"0", "0/0", false},     {"0", "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " typed " + c.typed);
    tools::Question q;
    q.kind = tools::AnswerKind::Number;
    q.prompt = "۳/۶ + ۵/۶ = ؟";
    q.hint = "صورت‌ها را جمع کن.";
    q.answer = c.answer;
    play(g6test::module(10, tools::taskScript("کسر", "تمرین ۱", {q})), "typed");
    ASSERT_TRUE(type("entry_1", c.typed));
    EXPECT_EQ(stage.findVisible("next") != nullptr, c.right);
    EXPECT_EQ(labelText("hint").empty(), c.right);
  }
}

// The script places the right option at random each time it asks: over many openings each of
// the three places holds it about a third of the time (600 openings: 200 each, give or take
// four standard deviations).
TEST_F(LessonPlayTest, TheRightOptionTakesEveryPlaceAlike) {
  const auto& lesson = example().lesson;
  const auto choice = std::find_if(lesson.questions.begin(), lesson.questions.end(),
                                   [](const Question& q) { return q.kind == QuestionKind::Choice; });
  ASSERT_NE(choice, lesson.questions.end());
  PlannedModule one{"r_f7_i1", ItemKind::Exercise, 0, {}, {static_cast<int>(choice - lesson.questions.begin())}};
  LessonBuilder builder(g6test::narrator());
  auto questions = builder.questionsOf(lesson, one);
  ASSERT_TRUE(questions);
  for (auto& q : *questions) q.voice.clear();
  tools::TaskOptions options;
  options.shuffled = true;
  const std::string document = nlohmann::json{{"movie", 1}, {"width", 800}, {"height", 600}, {"frames", 10},
                                              {"script", tools::taskScript("t", "h", *questions, options)}}
                                   .dump();
  std::map<int, int> places;
  for (int opening = 0; opening < 600; ++opening) {
    play(document, "choice");
    const double x = centreOf("ok_1").x;
    int place = 0;
    for (int p = 1; p <= 3; ++p)
      if (stage.findVisible("no_1_" + std::to_string(p)) && centreOf("no_1_" + std::to_string(p)).x > x) ++place;
    ++places[place];
  }
  ASSERT_EQ(places.size(), 3u);
  for (const auto& [place, count] : places) {
    EXPECT_GT(count, 150) << "place " << place;
    EXPECT_LT(count, 250) << "place " << place;
  }
}

}  // namespace
}  // namespace grade6::lesson
