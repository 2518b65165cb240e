#include "report/report_screens.hpp"

#include "platform/display/controls.hpp"
#include "report_fixture.hpp"

namespace grade6 {
namespace {

class ReportScreensTest : public testing::ReportTest {
 protected:
  void SetUp() override { start(); }

  // The states of a row's marks a, b, c, d: 1 unmarked, 2 marked.
  std::vector<int> marks(const std::string& markControl) {
    std::vector<int> states;
    auto* row = app->stage.screen().findAs<platform::Container>(markControl);
    EXPECT_NE(row, nullptr) << markControl;
    if (!row) return states;
    for (const char* mark : {"a", "b", "c", "d"}) {
      auto* clip = dynamic_cast<platform::Clip*>(row->child(mark));
      states.push_back(clip ? clip->state() : 0);
    }
    return states;
  }
  platform::DisplayObject& kar() {
    auto* list = control("kar");
    EXPECT_NE(list, nullptr);
    return *list;
  }
  // Presses on the list where it shows, moves the pointer by `dy` and releases it there.
  void dragList(double dy) {
    platform::Point at{100, 400};
    app->stage.pointerDown(at);
    app->stage.pointerMove({at.x + 25, at.y + dy / 2});
    app->stage.pointerUp({at.x + 25, at.y + dy});
  }
};

TEST_F(ReportScreensTest, EachRowMarksTheOneMarkOfItsValue) {
  score("o_f1_i1", "4");  // k_o_f1 4
  score("o_f2_i1", "2");  // k_o_f2 1
  score("o_f3_i1", "3");
  score("o_f3_i2", "3");  // k_o_f3 3
  score("o_f4_i1", "4");  // k_o_f4 2
  openReportCard();
  tap("k_olum_bt");
  ASSERT_EQ(app->label(), "k_olum");
  EXPECT_EQ(marks("k_o_f1m"), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(marks("k_o_f2m"), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(marks("k_o_f3m"), (std::vector<int>{1, 2, 1, 1}));
  EXPECT_EQ(marks("k_o_f4m"), (std::vector<int>{1, 1, 2, 1}));
  EXPECT_EQ(marks("k_o_f5m"), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_NE(control("k_o_f14m"), nullptr);
  EXPECT_EQ(control("k_o_f15m"), nullptr);
}

// Also on a row whose marks are all marked: setvalue leaves one mark at most.
TEST(SetvalueTest, LeavesOnlyTheMarkOfItsValue) {
  const std::vector<std::pair<int, std::vector<int>>> cases{
      {4, {2, 1, 1, 1}}, {3, {1, 2, 1, 1}}, {2, {1, 1, 2, 1}}, {1, {1, 1, 1, 2}},
      {0, {1, 1, 1, 1}}, {5, {1, 1, 1, 1}}, {-1, {1, 1, 1, 1}}};
  for (const auto& [value, expected] : cases) {
    platform::Container row("row");
    for (const char* mark : {"a", "b", "c", "d"})
      row.make<platform::Clip>(mark, platform::Rect{0, 0, 10, 10},
                               std::vector<platform::Clip::StateLook>{{}, {}})
          ->setState(2);
    setvalue(row, value);
    std::vector<int> states;
    for (const char* mark : {"a", "b", "c", "d"})
      states.push_back(dynamic_cast<platform::Clip*>(row.child(mark))->state());
    EXPECT_EQ(states, expected) << value;
  }
}

TEST_F(ReportScreensTest, TheDikteListTravelsBetweenItsStartAnd1300Up) {
  openReportCard();
  tap("k_dikte_bt");
  ASSERT_EQ(app->label(), "k_dikte");
  const double x = kar().x(), y = kar().y();
  EXPECT_EQ(app->shell->reportScreens().xpos(), x);
  EXPECT_EQ(app->shell->reportScreens().ypos(), y);

  dragList(-500);
  EXPECT_EQ(kar().x(), x);  // only the vertical movement counts
  EXPECT_EQ(kar().y(), y - 500);
  EXPECT_FALSE(app->stage.dragging());
  dragList(-2000);
  EXPECT_EQ(kar().y(), y - 1300);
  dragList(3000);
  EXPECT_EQ(kar().y(), y);
  // The last row comes into view at the full travel.
  dragList(-1300);
  auto* last = control("k_d_f17m");
  ASSERT_NE(last, nullptr);
  EXPECT_LT(last->localToGlobal({0, 0}).y, app->stage.height());
}

TEST_F(ReportScreensTest, AReleaseOffTheListEndsTheDrag) {
  openReportCard();
  tap("k_ejtemai_bt");
  const double y = kar().y();
  platform::Point at{100, 400};
  app->stage.pointerDown(at);
  EXPECT_TRUE(app->stage.dragging());
  // Far up, past the bound: the finger leaves the list and lets go over the title.
  app->stage.pointerUp({at.x, at.y - 2000});
  EXPECT_FALSE(app->stage.dragging());
  EXPECT_EQ(kar().y(), y - 700);
  app->stage.pointerMove({at.x, at.y + 2000});
  EXPECT_EQ(kar().y(), y - 700);
}

TEST_F(ReportScreensTest, TheRiaziListDoesNotMove) {
  score("r_f7_i1", "4");
  openReportCard();
  tap("k_riazi_bt");
  ASSERT_EQ(app->label(), "k_riazi");
  for (int n = 1; n <= 7; ++n) EXPECT_NE(control("k_r_f" + std::to_string(n) + "m"), nullptr);
  const double y = kar().y();
  dragList(-300);
  EXPECT_EQ(kar().y(), y);
  EXPECT_FALSE(app->stage.dragging());
}

TEST_F(ReportScreensTest, EnteringAgainShowsTheListAtItsStartWithTheSameMarks) {
  score("as_f2_i1", "3");
  openReportCard();
  tap("k_asemani_bt");
  const double y = kar().y();
  dragList(-200);
  ASSERT_EQ(kar().y(), y - 200);
  app->stage.pressKey(platform::Key::Back);
  ASSERT_EQ(app->label(), "karnameh");
  tap("k_asemani_bt");
  EXPECT_EQ(kar().y(), y);
  EXPECT_EQ(marks("k_as_f2m"), (std::vector<int>{1, 2, 1, 1}));
  dragList(-200);
  EXPECT_EQ(kar().y(), y - 200);  // the drag is wired again
}

}  // namespace
}  // namespace grade6
