// Every control a pupil taps is big enough for a finger on every screen of the app.

#include <gtest/gtest.h>

#include "app_harness.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {
namespace {

constexpr double kSmallestTarget = 48;

TEST(TouchTargetsTest, EveryButtonOfEveryScreenIsAtLeastAFingerWide) {
  testing::AppHarness app;
  ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tashvigh"));
  ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tizer"));
  app.startToMainMenu();
  int checked = 0;
  for (int position = 1; position <= app.shell->timeline().length(); ++position) {
    const std::string& label = app.shell->timeline().labelAt(position);
    if (label.empty()) continue;
    app.shell->tarnsationfxto(label);
    app.stage.root().forEachDescendant([&](platform::DisplayObject& o) {
      bool tapped = o.kind() == platform::DisplayObject::Kind::Button ||
                    o.kind() == platform::DisplayObject::Kind::Clip;
      if (!tapped || !o.hitEnabled()) return;
      ++checked;
      EXPECT_GE(o.bounds().width * o.scaleX(), kSmallestTarget) << label << " " << o.name();
      EXPECT_GE(o.bounds().height * o.scaleY(), kSmallestTarget) << label << " " << o.name();
    });
  }
  EXPECT_GT(checked, 400);  // the screens were entered and their buttons seen
}

}  // namespace
}  // namespace grade6
