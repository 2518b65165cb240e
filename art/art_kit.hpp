#pragma once
// Small builders for the authored artwork: every screen is made of these, so all screens share
// one look (plain shapes and text; the renderer draws them).

#include <string>

#include "platform/display/container.hpp"
#include "platform/display/controls.hpp"

namespace grade6::art {

inline constexpr double kStageWidth = 1000;
inline constexpr double kStageHeight = 720;
// The smallest sizes on any screen, for a finger and for eyes on a phone: every control a pupil
// taps is at least kSmallestTarget wide and high, and every text at least kSmallestText high
// (tests/app/touch_targets_test.cpp holds every screen to both). On a 6-inch phone held
// sideways the stage's 1000 units span about 133 mm, so 64 units are about 9 mm. Most controls
// and texts are drawn at these sizes.
inline constexpr double kSmallestTarget = 64;
inline constexpr double kSmallestText = 28;

namespace palette {
inline constexpr platform::Color kSky = platform::Color::rgb(0x101a3a);
inline constexpr platform::Color kPanel = platform::Color::rgb(0x24335e);
inline constexpr platform::Color kButton = platform::Color::rgb(0xf2b544);
inline constexpr platform::Color kButtonText = platform::Color::rgb(0x1b1b1b);
inline constexpr platform::Color kAccent = platform::Color::rgb(0x58c4dd);
inline constexpr platform::Color kDownload = platform::Color::rgb(0x6cc070);
inline constexpr platform::Color kLight = platform::Color::rgb(0xf4f1e8);
inline constexpr platform::Color kDim = platform::Color::rgb(0x8a93b0);
inline constexpr platform::Color kDanger = platform::Color::rgb(0xd9534f);
}  // namespace palette

// A box laid out from the left, placed as Persian reads, from the right edge of the stage.
inline platform::Rect rightToLeft(platform::Rect box) {
  return {kStageWidth - box.x - box.width, box.y, box.width, box.height};
}

// A full-screen backdrop: the bottom item of a screen.
platform::DisplayObject& backdrop(platform::Container& screen, platform::Color fill);
// A heading centred near the top of the screen.
platform::TextField& title(platform::Container& screen, const std::string& text);
platform::Button& button(platform::Container& parent, const std::string& name, platform::Rect box,
                         const std::string& caption, platform::Color fill = palette::kButton);
platform::TextField& text(platform::Container& parent, const std::string& name, platform::Rect box,
                          const std::string& text, double fontSize = kSmallestText,
                          platform::Color color = palette::kLight);
inline constexpr double kBackWidth = 150;
// The screen's back control, top right, where a Persian reader starts.
platform::Button& backButton(platform::Container& parent, double x = kStageWidth - 18 - kBackWidth,
                             double y = 18);
// A progress bar over `box` that fills from the right, as Persian reads: it is drawn mirrored
// (scale -1 horizontally, its origin at the box's right edge).
platform::ProgressBar& progressBar(platform::Container& parent, const std::string& name,
                                   platform::Rect box, platform::Color fill = palette::kAccent);
// A progress bar control: a container `name` whose bar is the child `prog`.
platform::Container& progressControl(platform::Container& parent, const std::string& name,
                                     platform::Rect box);
// A rounded panel that holds other controls.
platform::Container& panel(platform::Container& parent, const std::string& name, platform::Rect box,
                           platform::Color fill, platform::Color border);
// The message box `msg_box` with its text `msg_txt`, hidden as authored.
platform::Container& messageBox(platform::Container& screen);

}  // namespace grade6::art
