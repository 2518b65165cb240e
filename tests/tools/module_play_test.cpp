// Every sample module played as the player plays it: loaded from its archive into a module layer
// on the manual clock, placed as the player places it, and finished through its buttons with
// pointer input at their centres: taps, keys of the keypad and drags. Whatever it shows on the
// way stays clear of the player's panel.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "lessons/exercise_scoring.hpp"
#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "tests/movie/played_module.hpp"
#include "tests/tools/sample_tree.hpp"
#include "tools/make-content/lesson_modules.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/module_scripts.hpp"
#include "tools/make-content/movie_document.hpp"
#include "tools/make-content/persian_words.hpp"
#include "tools/make-content/sample_content.hpp"
#include "tools/module-check/panel_band.hpp"

namespace grade6::tools {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Played {
  LessonModule module;
  std::string document;
};

// Every module of the item table, each read from its item's archive.
std::vector<Played> everyModule() {
  std::vector<Played> played;
  for (const LessonRecord* item : g6test::sampleCatalogue().items()) {
    const auto entries = g6test::entriesOf(item->serverPath);
    const std::string inside =
        item->kind == LessonKind::Folder ? "f" + std::to_string(item->number) + "/" : "";
    for (const LessonModule& module : lessonModules(*item)) {
      const std::string name = inside + module.name + ".movie";
      auto entry = std::find_if(entries.begin(), entries.end(),
                                [&](const g6test::Entry& e) { return e.name == name; });
      EXPECT_NE(entry, entries.end()) << item->serverPath << " lacks " << name;
      if (entry != entries.end()) played.push_back(Played{module, entry->content});
    }
  }
  return played;
}

// The bands of an exercise of `questions`, with `missed` of them not right at the first try.
std::array<double, 8> bandsOf(const std::vector<Question>& questions, int missed) {
  double seconds = 0;
  for (const Question& q : questions) seconds += taskSeconds(q.kind);
  std::array<double, 3> b = {seconds, 2 * seconds, 3 * seconds};
  for (int i = 0; i < std::min(3, missed); ++i) b[i] = 0;
  return {0, b[0], b[0], b[1], b[1], b[2], b[2], 0};
}

class ModulePlayTest : public g6test::PlayedModuleTest {
 protected:
  // Loads the module and expects it ready with its script running and nothing logged.
  void play(const std::string& document, const std::string& name) {
    const int notices = readyNotices;
    log.clear();
    loadReady(document, name);
    panel.look();
    EXPECT_EQ(readyNotices, notices + 1) << name;
    EXPECT_TRUE(layer->scriptRunning()) << name;
  }

  void expectNothingLogged(const std::string& name) {
    for (const auto& line : log.lines()) {
      EXPECT_THAT(line, Not(HasSubstr("not loaded"))) << name;
      EXPECT_THAT(line, Not(HasSubstr("script stopped"))) << name;
      EXPECT_THAT(line, Not(HasSubstr("refused"))) << name;
    }
  }

  const platform::Button* button(const std::string& name) const {
    return dynamic_cast<const platform::Button*>(stage.findVisible(name));
  }

  // Answers question k, first wrongly when `wrongFirst`: a wrong choice, a wrong number, a tile
  // or a word dropped in the wrong place. Each answer is marked and sounds at once.
  void answer(const Question& q, int k, bool wrongFirst) {
    SCOPED_TRACE(q.prompt);
    const int rights = played("right"), wrongs = played("wrong");
    EXPECT_EQ(labelText("question"), q.prompt);
    EXPECT_EQ(labelText("hint"), "");
    switch (q.kind) {
      case AnswerKind::Choice:
        for (int place = 1; place <= kChoices; ++place) {
          const std::string name =
              place == q.right + 1 ? rightChoiceButton(k) : wrongChoiceButton(k, place);
          const platform::Button* choice = button(name);
          ASSERT_NE(choice, nullptr) << name;
          EXPECT_EQ(choice->look().caption, q.choices[place - 1]) << name;
          EXPECT_GE(choice->bounds().width, 48) << name;
          EXPECT_GE(choice->bounds().height, 48) << name;
        }
        if (wrongFirst) ASSERT_TRUE(tap(wrongChoiceButton(k, q.right == 0 ? 2 : 1)));
        break;
      case AnswerKind::Number:
        ASSERT_NE(stage.findVisible(entryName(k)), nullptr);
        if (wrongFirst) ASSERT_TRUE(type(entryName(k), q.answer == "99" ? "98" : "99"));
        break;
      case AnswerKind::Order:
        if (wrongFirst) ASSERT_TRUE(drag(tileName(k, q.order[1] + 1), slotName(k, 1)));
        break;
      case AnswerKind::Match:
        if (wrongFirst)
          ASSERT_TRUE(
              drag(wordName(k, 1), pictureName(k, (q.wordPicture[0] + 1) % kMatchPairs + 1)));
        break;
    }
    if (wrongFirst) {
      EXPECT_NE(labelText("hint"), "");
      EXPECT_EQ(played("wrong"), wrongs + 1);
      EXPECT_EQ(stage.findVisible("next"), nullptr);
      EXPECT_TRUE(host.evaluations.empty());
    }
    switch (q.kind) {
      case AnswerKind::Choice:
        ASSERT_TRUE(tap(rightChoiceButton(k)));
        break;
      case AnswerKind::Number:
        ASSERT_TRUE(type(entryName(k), q.answer));
        EXPECT_FALSE(layer->keypadOpen());
        break;
      case AnswerKind::Order:
        for (int j = 1; j <= kOrderTiles; ++j) {
          ASSERT_TRUE(drag(tileName(k, q.order[j - 1] + 1), slotName(k, j))) << j;
        }
        break;
      case AnswerKind::Match:
        for (int w = 1; w <= kMatchPairs; ++w) {
          ASSERT_TRUE(drag(wordName(k, w), pictureName(k, q.wordPicture[w - 1] + 1))) << w;
        }
        break;
    }
    EXPECT_GE(played("right"), rights + 1);
    EXPECT_EQ(labelText("hint"), "");
    ASSERT_NE(button("next"), nullptr);
    ASSERT_TRUE(tap("next"));
  }

  // Plays the exercise and answers every question, the first `misses` of them wrongly first.
  void finish(const LessonModule& exercise, int misses) {
    auto document = movieDocument(exercise, Narrator(Narrator::defaultCache()));
    ASSERT_TRUE(document);
    play(*document, exercise.name);
    const auto questions = moduleQuestions(exercise);
    for (int k = 1; k <= static_cast<int>(questions.size()); ++k)
      answer(questions[k - 1], k, k <= misses);
  }
};

TEST_F(ModulePlayTest, EveryModuleLoadsAndPlaysWithoutALogLine) {
  auto modules = everyModule();
  EXPECT_EQ(modules.size(), 387u);  // the 384 items of the lesson screens and olum's three
  for (const auto& [module, document] : modules) {
    play(document, module.name);
    tick(1);  // on_frame(1) runs, where a script defines it
    expectNothingLogged(module.name);
    EXPECT_NE(labelText("title"), "") << module.name;
  }
  auto packs = g6test::entriesOf("/quillora/grd06/tashvigh.zip");
  auto teaser = g6test::entriesOf("/quillora/grd06/tizer.zip");
  packs.insert(packs.end(), teaser.begin(), teaser.end());
  for (const auto& entry : packs) {
    if (entry.name.ends_with('/')) continue;
    play(entry.content, entry.name);
    tick(1);
    expectNothingLogged(entry.name);
  }
  EXPECT_TRUE(host.evaluations.empty());
}

// Every exercise and quiz, answered as a pupil would: the first question wrongly first, then
// every question rightly, by tapping, typing or dragging. One evaluate at the end, with bands
// that lose the best star for the one question missed, and a closing text that says so.
TEST_F(ModulePlayTest, EveryExerciseAndQuizFinishesThroughItsAnswers) {
  int finished = 0;
  std::map<AnswerKind, int> kinds;
  for (const auto& [module, document] : everyModule()) {
    if (module.kind == ModuleKind::Unscored) continue;
    SCOPED_TRACE(module.name);
    host.evaluations.clear();
    play(document, module.name);
    const auto questions = moduleQuestions(module);
    ASSERT_EQ(questions.size(), module.kind == ModuleKind::Quiz ? 5u : 3u);
    for (int k = 1; k <= static_cast<int>(questions.size()); ++k) {
      answer(questions[k - 1], k, k == 1);
      ++kinds[questions[k - 1].kind];
      if (k < static_cast<int>(questions.size())) {
        EXPECT_TRUE(host.evaluations.empty()) << k;
      }
    }
    ASSERT_EQ(host.evaluations.size(), 1u);
    EXPECT_EQ(host.evaluations[0], bandsOf(questions, 1));
    const int count = static_cast<int>(questions.size());
    EXPECT_THAT(labelText("done"),
                HasSubstr(persianNumber(count - 1) + " از " + persianNumber(count)));
    EXPECT_THAT(labelText("praise"), Not(HasSubstr("آفرین")));
    EXPECT_EQ(labelText("question"), "");
    // Nothing is left to tap that scores again.
    EXPECT_FALSE(tap("next"));
    tick(1);
    EXPECT_EQ(host.evaluations.size(), 1u);
    expectNothingLogged(module.name);
    ++finished;
  }
  EXPECT_EQ(finished, 247);
  EXPECT_GT(kinds[AnswerKind::Number], 100);
  EXPECT_GT(kinds[AnswerKind::Order], 10);
  EXPECT_GT(kinds[AnswerKind::Match], 5);
  EXPECT_GT(kinds[AnswerKind::Choice], 100);
}

// All right at the first try: the best bands and the praise. Each miss costs one band, so that
// three misses leave only "1" however fast.
TEST_F(ModulePlayTest, StarsCountTheFirstTries) {
  const LessonModule quiz{"r_f2_az1", ModuleKind::Quiz, "Riazi", 2};
  const auto questions = moduleQuestions(quiz);
  ASSERT_EQ(questions.size(), 5u);
  for (int misses : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(misses);
    host.evaluations.clear();
    auto document = movieDocument(quiz, Narrator(Narrator::defaultCache()));
    ASSERT_TRUE(document);
    play(*document, quiz.name);
    tick(65);
    // The page, once built up, stays built: the timeline holds its last frame.
    EXPECT_EQ(layer->frame(), layer->frameCount());
    for (int k = 1; k <= 5; ++k) answer(questions[k - 1], k, k <= misses);
    ASSERT_EQ(host.evaluations.size(), 1u);
    const auto bands = host.evaluations[0];
    EXPECT_EQ(bands, bandsOf(questions, misses));
    // What the app makes of them at once (t = 0): the score is four less the misses, at least 1.
    const int best = bands[1] > 0 ? 4 : bands[3] > 0 ? 3 : bands[5] > 0 ? 2 : 1;
    EXPECT_EQ(best, std::max(1, 4 - misses));
    EXPECT_EQ(labelText("praise").find("آفرین") != std::string::npos, misses == 0);
    expectNothingLogged(quiz.name);
  }
}

// The clock shows the seconds the app counts, in Persian digits, not the module's frames: it runs
// on while the module is paused, and stops with the scoring at the time that was scored.
TEST_F(ModulePlayTest, TheClockShowsTheTimeTheAppCounts) {
  const LessonModule exercise{"r_f1_i1", ModuleKind::Exercise, "Riazi", 1};
  auto document = movieDocument(exercise, Narrator(Narrator::defaultCache()));
  ASSERT_TRUE(document);
  host.seconds = 0;
  play(*document, exercise.name);
  EXPECT_EQ(labelText("clock"), "زمان: ۰:۰۰");
  tick(75);  // the module's own frames do not move it
  EXPECT_EQ(labelText("clock"), "زمان: ۰:۰۰");
  host.seconds = 1;
  tick();
  EXPECT_EQ(labelText("clock"), "زمان: ۰:۰۱");
  layer->stop();  // the player's pause
  host.seconds = 102;
  tick();
  EXPECT_EQ(labelText("clock"), "زمان: ۱:۴۲");
  layer->play();
  const auto questions = moduleQuestions(exercise);
  for (int k = 1; k <= static_cast<int>(questions.size()); ++k) answer(questions[k - 1], k, false);
  ASSERT_EQ(host.evaluations.size(), 1u);
  host.seconds = 130;
  tick(31);
  EXPECT_EQ(labelText("clock"), "زمان: ۱:۴۲");
  expectNothingLogged(exercise.name);
}

// The closing text claims what the app scores: the time it counted and the stars that time gets
// under the bands the module passes (the app's own rule), and the praise of four stars only
// where they were earned. Times at the edges of every band, with and without misses.
TEST_F(ModulePlayTest, TheClosingTextClaimsTheStarsTheAppGives) {
  const LessonModule exercise{"r_f1_i1", ModuleKind::Exercise, "Riazi", 1};
  const auto questions = moduleQuestions(exercise);
  const double s = bandsOf(questions, 0)[1];  // the best band's bound: 65 s for these three
  ASSERT_EQ(s, 65);
  for (int misses : {0, 1, 3}) {
    for (double t : {0.0, s - 1, s, 2 * s - 1, 2 * s, 3 * s - 1, 3 * s, 600.0}) {
      SCOPED_TRACE(testing::Message() << misses << " missed, " << t << " s");
      host.evaluations.clear();
      host.seconds = t;
      finish(exercise, misses);
      ASSERT_EQ(host.evaluations.size(), 1u);
      const std::string stars = scoreForTime(t, host.evaluations[0]);
      const int whole = static_cast<int>(t);
      const std::string time = persianNumber(whole / 60) + ":" + (whole % 60 < 10 ? "۰" : "") +
                               persianNumber(whole % 60);
      EXPECT_EQ(labelText("result"),
                "در " + time + " تمام کردی و " + persianNumber(std::stoi(stars)) + " ستاره گرفتی.");
      EXPECT_EQ(labelText("clock"), "زمان: " + time);
      const std::string praise = labelText("praise");
      EXPECT_EQ(praise.find("آفرین") != std::string::npos, stars == "4");
      if (misses == 0 && stars != "4") {
        EXPECT_EQ(praise, "همه را در بار اول درست جواب دادی. برای ۴ ستاره، دفعه‌ی بعد زیر ۱:۰۵ تمام کن.");
      }
      if (misses > 0) {
        EXPECT_EQ(praise,
                  "پرسش‌هایی را که اشتباه کردی یک بار دیگر تمرین "
                  "کن.");
      }
      expectNothingLogged(exercise.name);
    }
  }
}

// Only right answers finish: wrong ones, however many, never score.
TEST_F(ModulePlayTest, WrongAnswersAloneNeverFinish) {
  const LessonModule quiz{"o_f3_az1", ModuleKind::Quiz, "olum", 3};
  const auto entries = g6test::entriesOf("/quillora/grd06/olum/f3.zip");
  const auto entry = std::find_if(entries.begin(), entries.end(), [](const g6test::Entry& e) {
    return e.name == "f3/o_f3_az1.movie";
  });
  ASSERT_NE(entry, entries.end());
  play(entry->content, quiz.name);
  const Question first = moduleQuestions(quiz)[0];
  ASSERT_EQ(first.kind, AnswerKind::Choice);
  for (int round = 0; round < 10; ++round)
    for (int place = 1; place <= kChoices; ++place)
      if (place != first.right + 1) {
        ASSERT_TRUE(tap(wrongChoiceButton(1, place)));
      }
  EXPECT_TRUE(host.evaluations.empty());
  EXPECT_EQ(labelText("question"), first.prompt);
  EXPECT_EQ(stage.findVisible("next"), nullptr);
  EXPECT_EQ(played("wrong"), 20);
  expectNothingLogged(quiz.name);
}

// A number is right in any form of the same value and wrong in any that is no number: "0/0" is
// no answer to everything, an unfinished "5/" or nothing at all is no answer.
TEST_F(ModulePlayTest, TypedNumbersAreComparedByValue) {
  const LessonModule exercise{"r_f1_i1", ModuleKind::Exercise, "Riazi", 1};
  const auto questions = moduleQuestions(exercise);
  ASSERT_EQ(questions[0].kind, AnswerKind::Number);
  ASSERT_EQ(questions[0].answer, "-14");
  auto document = movieDocument(exercise, Narrator(Narrator::defaultCache()));
  ASSERT_TRUE(document);
  play(*document, exercise.name);
  for (const char* wrong : {"0/0", "", "14", "-14.5"}) {
    SCOPED_TRACE(wrong);
    const int wrongs = played("wrong");
    ASSERT_TRUE(type(entryName(1), wrong));
    EXPECT_EQ(played("wrong"), wrongs + 1);
    EXPECT_EQ(stage.findVisible("next"), nullptr);
  }
  // A number with a part left empty never reaches the script: the keypad stays open.
  for (const char* unfinished : {"5/", "-"}) {
    SCOPED_TRACE(unfinished);
    const int wrongs = played("wrong");
    ASSERT_TRUE(type(entryName(1), unfinished));
    EXPECT_EQ(played("wrong"), wrongs);
    EXPECT_NE(stage.findVisible("key_ok"), nullptr);
  }
  ASSERT_TRUE(type(entryName(1), "-28/2"));
  EXPECT_EQ(played("right"), 1);
  EXPECT_EQ(labelText("answer_1"), "-۲۸/۲");
  EXPECT_NE(stage.findVisible("next"), nullptr);
  expectNothingLogged(exercise.name);
}

// An explanation speaks at once and again on "listen"; a story turns its pages, each with its
// picture and its voice, and starts over after the last.
TEST_F(ModulePlayTest, ExplanationsAndStoriesSpeak) {
  const LessonModule explanation{"o_f3_a1", ModuleKind::Unscored, "olum", 3};
  auto document = movieDocument(explanation, Narrator(Narrator::defaultCache()));
  ASSERT_TRUE(document);
  play(*document, explanation.name);
  EXPECT_EQ(played("narration"), 1);
  ASSERT_TRUE(tap("listen"));
  EXPECT_EQ(played("narration"), 2);

  const LessonModule story{"tb_f7_a1", ModuleKind::Unscored, "talebox", 7};
  document = movieDocument(story, Narrator(Narrator::defaultCache()));
  ASSERT_TRUE(document);
  play(*document, story.name);
  const auto pages = storyPages(story);
  ASSERT_GE(pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(labelText("text"), pages[i].text);
    EXPECT_NE(stage.findVisible("page"), nullptr);
    EXPECT_EQ(played("voice" + std::to_string(i + 1)), 1);
    if (i + 1 < pages.size()) {
      ASSERT_TRUE(tap("next_page"));
    }
  }
  EXPECT_EQ(stage.findVisible("next_page"), nullptr);
  ASSERT_TRUE(tap("again"));
  EXPECT_EQ(labelText("text"), pages[0].text);
  EXPECT_EQ(played("voice1"), 2);
  expectNothingLogged(story.name);
}

// Well inside the sandbox: every call of a quiz of mathematics fits a fiftieth of the
// instruction budget and the whole of it an eighth of the memory cap.
TEST_F(ModulePlayTest, ScriptsRunFarInsideTheSandboxLimits) {
  auto* tight = stage.root().make<platform::MovieLayer>(
      "tight", loop, stage, log, host, platform::ModuleScript::Limits{1u << 20, 20'000});
  tight->setSoundPlayer(sound);
  const LessonModule quiz{"r_f2_az1", ModuleKind::Quiz, "Riazi", 2};
  log.clear();
  auto document = movieDocument(quiz, Narrator(Narrator::defaultCache()));
  ASSERT_TRUE(document);
  layer->unload();
  tight->load(*document, quiz.name);
  loop.advance(0);
  ASSERT_TRUE(tight->scriptRunning());
  for (int i = 0; i < 40; ++i) loop.advanceOneFrame();
  const auto questions = moduleQuestions(quiz);
  for (int k = 1; k <= static_cast<int>(questions.size()); ++k) answer(questions[k - 1], k, true);
  EXPECT_EQ(host.evaluations.size(), 1u);
  EXPECT_TRUE(tight->scriptRunning());
  expectNothingLogged(quiz.name);
}

}  // namespace
}  // namespace grade6::tools
