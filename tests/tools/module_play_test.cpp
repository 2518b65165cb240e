// Every sample module played as the player plays it: loaded from its archive into a module layer
// on the manual clock, placed as the player places it, and finished through its buttons with
// pointer input at their centres.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/display/controls.hpp"
#include "tests/movie/movie_fixture.hpp"
#include "tests/tools/sample_tree.hpp"
#include "tools/make-content/lesson_modules.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/movie_document.hpp"
#include "tools/make-content/sample_content.hpp"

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

const std::array<double, 8> kBands = {0, 30, 30, 60, 60, 90, 90, 0};

class ModulePlayTest : public g6test::MovieTest {
 protected:
  ModulePlayTest() {
    // The player's placement of a module.
    layer->setScale(1.2, 1.2);
    layer->setPosition(20, 0);
  }

  // Loads the module and expects it ready with its script running and nothing logged.
  void play(const std::string& document, const std::string& name) {
    const int notices = readyNotices;
    log.clear();
    loadReady(document, name);
    EXPECT_EQ(readyNotices, notices + 1) << name;
    EXPECT_TRUE(layer->scriptRunning()) << name;
  }

  void expectNothingLogged(const std::string& name) {
    for (const auto& line : log.lines()) {
      EXPECT_THAT(line, Not(HasSubstr("not loaded"))) << name;
      EXPECT_THAT(line, Not(HasSubstr("script stopped"))) << name;
    }
  }

  const platform::Button* button(const std::string& name) const {
    return dynamic_cast<const platform::Button*>(stage.findVisible(name));
  }
  std::string labelText(const std::string& name) const {
    auto* field = dynamic_cast<const platform::TextField*>(stage.findVisible(name));
    return field ? field->text() : std::string();
  }

  // A press and release at the centre of the visible control `name`; false when there is none.
  bool tap(const std::string& name) {
    const platform::DisplayObject* control = stage.findVisible(name);
    if (!control) return false;
    const platform::Point centre = control->localToGlobal(control->bounds().centre());
    stage.pointerDown(centre);
    stage.pointerUp(centre);
    stage.collect();
    return true;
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

// Each question at a time: a wrong choice shows a hint and changes nothing else, the right one
// moves on; after the last, one evaluate with the bands and the praise. The choices are large
// enough for a finger and show what the questions hold.
TEST_F(ModulePlayTest, EveryExerciseAndQuizFinishesThroughItsRightChoices) {
  int finished = 0;
  for (const auto& [module, document] : everyModule()) {
    if (module.kind == ModuleKind::Unscored) continue;
    SCOPED_TRACE(module.name);
    host.evaluations.clear();
    play(document, module.name);
    const auto questions = moduleQuestions(module);
    ASSERT_EQ(questions.size(), module.kind == ModuleKind::Quiz ? 5u : 3u);
    for (int k = 1; k <= static_cast<int>(questions.size()); ++k) {
      const Question& q = questions[k - 1];
      ASSERT_EQ(labelText("question"), q.prompt) << k;
      for (int place = 1; place <= kChoices; ++place) {
        const std::string name =
            place == q.right + 1 ? rightChoiceButton(k) : wrongChoiceButton(k, place);
        const platform::Button* choice = button(name);
        ASSERT_NE(choice, nullptr) << name;
        EXPECT_EQ(choice->look().caption, q.choices[place - 1]) << name;
        EXPECT_GE(choice->bounds().width, 48) << name;
        EXPECT_GE(choice->bounds().height, 48) << name;
      }
      const int wrongPlace = q.right == 0 ? 2 : 1;
      EXPECT_EQ(labelText("hint"), "");
      ASSERT_TRUE(tap(wrongChoiceButton(k, wrongPlace)));
      EXPECT_NE(labelText("hint"), "") << k;
      EXPECT_EQ(labelText("question"), q.prompt) << k;
      EXPECT_TRUE(host.evaluations.empty()) << k;
      ASSERT_TRUE(tap(rightChoiceButton(k)));
      EXPECT_EQ(button(rightChoiceButton(k)), nullptr) << k;
      EXPECT_EQ(labelText("hint"), "") << k;
      if (k < static_cast<int>(questions.size())) {
        EXPECT_TRUE(host.evaluations.empty()) << k;
      }
    }
    ASSERT_EQ(host.evaluations.size(), 1u);
    EXPECT_EQ(host.evaluations[0], kBands);
    EXPECT_EQ(labelText("praise"), "آفرین!");
    EXPECT_EQ(labelText("question"), "");
    // Nothing is left to tap that scores again.
    EXPECT_FALSE(tap(rightChoiceButton(static_cast<int>(questions.size()) + 1)));
    tick(1);
    EXPECT_EQ(host.evaluations.size(), 1u);
    expectNothingLogged(module.name);
    ++finished;
  }
  EXPECT_EQ(finished, 247);
}

// Only right choices finish: wrong ones, however many, never score.
TEST_F(ModulePlayTest, WrongChoicesAloneNeverFinish) {
  const LessonModule quiz{"o_f3_az1", ModuleKind::Quiz, "olum", 3};
  const auto entries = g6test::entriesOf("/quillora/grd06/olum/f3.zip");
  const auto entry = std::find_if(entries.begin(), entries.end(), [](const g6test::Entry& e) {
    return e.name == "f3/o_f3_az1.movie";
  });
  ASSERT_NE(entry, entries.end());
  play(entry->content, quiz.name);
  const Question first = moduleQuestions(quiz)[0];
  for (int round = 0; round < 10; ++round)
    for (int place = 1; place <= kChoices; ++place)
      if (place != first.right + 1) {
        ASSERT_TRUE(tap(wrongChoiceButton(1, place)));
      }
  EXPECT_TRUE(host.evaluations.empty());
  EXPECT_EQ(labelText("question"), first.prompt);
  EXPECT_NE(button(rightChoiceButton(1)), nullptr);
  EXPECT_EQ(button(rightChoiceButton(2)), nullptr);
  expectNothingLogged(quiz.name);
}

// Well inside the sandbox: every call of the longest script, a quiz, fits a fiftieth of the
// instruction budget and the whole of it an eighth of the memory cap.
TEST_F(ModulePlayTest, ScriptsRunFarInsideTheSandboxLimits) {
  auto* tight = stage.root().make<platform::MovieLayer>(
      "tight", loop, stage, log, host, platform::ModuleScript::Limits{1u << 20, 20'000});
  const LessonModule quiz{"r_f2_az1", ModuleKind::Quiz, "Riazi", 2};
  log.clear();
  tight->load(movieDocument(quiz), quiz.name);
  loop.advance(0);
  ASSERT_TRUE(tight->scriptRunning());
  const auto questions = moduleQuestions(quiz);
  for (int k = 1; k <= static_cast<int>(questions.size()); ++k) {
    const int wrongPlace = questions[k - 1].right == 0 ? 2 : 1;
    ASSERT_TRUE(tap(wrongChoiceButton(k, wrongPlace)));
    ASSERT_TRUE(tap(rightChoiceButton(k)));
  }
  EXPECT_EQ(host.evaluations.size(), 1u);
  EXPECT_TRUE(tight->scriptRunning());
  expectNothingLogged(quiz.name);
}

}  // namespace
}  // namespace grade6::tools
