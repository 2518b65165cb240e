#pragma once
// The pictures the sample modules embed, drawn here and saved as PNG "data:" addresses: the
// shapes and angles that match questions name, and the pages of the stories.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace grade6::tools {

inline constexpr int kShapePictureSide = 160;
inline constexpr int kStoryPictureWidth = 480;
inline constexpr int kStoryPictureHeight = 300;

// What `shape` names ("triangle", "square", "circle", "rectangle", "pentagon", "hexagon",
// "rhombus", "trapezoid", or an angle: "acute", "right", "obtuse", "straight"), dark on white.
platform::Result<std::string> shapePicture(std::string_view shape);

// A story's page: hills under a sky of the time of day (0 morning, 1 noon, 2 evening, 3 night),
// with a house, a tree and a child as `things` has bits 1, 2 and 4 set.
platform::Result<std::string> storyPicture(int timeOfDay, int things);

}  // namespace grade6::tools
