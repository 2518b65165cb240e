// The complete exercise of docs/MODULES.md, taken from the page itself, plays as the page says.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "lessons/player_layout.hpp"
#include "movie_fixture.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_look.hpp"

namespace g6test {
namespace {

// The code block between the page's markers "<!-- example NAME begin -->" and "... end -->".
std::string example(const std::string& page, const std::string& name) {
  const std::string begin = "<!-- example " + name + " begin -->";
  const std::string end = "<!-- example " + name + " end -->";
  auto from = page.find(begin);
  auto to = page.find(end);
  EXPECT_NE(from, std::string::npos) << begin;
  EXPECT_NE(to, std::string::npos) << end;
  if (from == std::string::npos || to == std::string::npos) return {};
  std::string block = page.substr(from + begin.size(), to - from - begin.size());
  auto open = block.find("```");
  auto firstLine = block.find('\n', open);
  auto close = block.rfind("```");
  return block.substr(firstLine + 1, close - firstLine - 1);
}

class DocExampleTest : public MovieTest {
 protected:
  DocExampleTest() : MovieTest(grade6::player_layout::kModulePlacement) {}
  void SetUp() override {
    std::ifstream in(G6_MODULES_DOC);
    ASSERT_TRUE(in);
    const std::string page{std::istreambuf_iterator<char>(in), {}};
    Json doc = Json::parse(example(page, "document"));
    doc["script"] = example(page, "script");
    loadReady(doc.dump());
    ASSERT_TRUE(layer->ready());
  }
  void tap(const std::string& name) {
    platform::DisplayObject* o = stage.findVisible(name);
    ASSERT_NE(o, nullptr) << name;
    platform::Point at = o->localToGlobal(o->bounds().centre());
    stage.pointerDown(at);
    stage.pointerUp(at);
    stage.collect();
  }
  void type(const std::string& text) {
    tap("answer");
    for (char c : text) tap(std::string(platform::keyFor(c)));
    tap("key_ok");
  }
  std::string shown(const std::string& name) {
    auto* field = dynamic_cast<platform::TextField*>(layer->find(name));
    return field ? field->text() : "(none)";
  }
};

TEST_F(DocExampleTest, TheExerciseOfThePageScoresOneBandLessForAWrongFirstTry) {
  EXPECT_EQ(shown("clock"), "۰");
  tick(31);
  EXPECT_EQ(shown("clock"), "۰");  // the frames do not move it; the app's count does
  host.seconds = 1;
  tick();
  EXPECT_EQ(shown("clock"), "۱");
  EXPECT_EQ(shown("question"), "۳/۴ از ۲۰ چند است؟");
  type("12");
  EXPECT_EQ(shown("hint"), "۲۰ را به ۴ بخش کن و سه بخش را بردار.");
  type("15");
  EXPECT_EQ(shown("answer"), "۱۵");
  tick(31);
  type("3/4");
  layer->stop();  // paused: the clock runs on
  host.seconds = 45;
  tick();
  EXPECT_EQ(shown("clock"), "۴۵");
  layer->play();
  tick(31);
  type("-3");
  tick(31);
  EXPECT_EQ(shown("question"), "از ۳ پرسش، به ۲ پرسش در بار نخست درست پاسخ دادی. در ۴۵ ثانیه تمام کردی.");
  EXPECT_EQ(shown("clock"), "۴۵");
  using V = std::array<double, 8>;
  EXPECT_EQ(host.evaluations, (std::vector<V>{V{0, 0, 0, 60, 60, 90, 90, 0}}));
  EXPECT_EQ(sound.played(), (std::vector<std::string>{"wrong", "right", "right", "right"}));
  EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace g6test
