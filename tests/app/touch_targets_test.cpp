// Every control a pupil taps is big enough for a finger, and every text a pupil reads big enough
// for the eye, on every screen of the app: the artwork's own smallest sizes, 64 stage units
// (about 9 mm on a 6-inch phone held sideways) and text of 28 units.

#include <gtest/gtest.h>

#include <cmath>

#include "app_harness.hpp"
#include "art/art_kit.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {
namespace {

using art::kSmallestTarget;
using art::kSmallestText;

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
      auto* clip = dynamic_cast<platform::Clip*>(&o);
      if (!o.look().caption.empty() || o.kind() == platform::DisplayObject::Kind::TextField ||
          (clip && !clip->currentLook().caption.empty()))
        EXPECT_GE(o.look().fontSize * o.scaleY(), kSmallestText) << label << " " << o.name();
      // The seek knob is tapped too, though it is a plain shape.
      bool tapped = o.kind() == platform::DisplayObject::Kind::Button ||
                    o.kind() == platform::DisplayObject::Kind::Clip || o.name() == "drag";
      if (!tapped || !o.hitEnabled()) return;
      ++checked;
      EXPECT_GE(o.bounds().width * std::fabs(o.scaleX()), kSmallestTarget)
          << label << " " << o.name();
      EXPECT_GE(o.bounds().height * o.scaleY(), kSmallestTarget) << label << " " << o.name();
    });
  }
  EXPECT_GT(checked, 400);  // the screens were entered and their buttons seen
}

}  // namespace
}  // namespace grade6
