#pragma once
// The pictures a lesson page or a match question shows, from a picture value of the lesson file
// (docs/LESSONS.md): a number line, fraction bars and circles, a coordinate grid, a shape with its
// measures, an angle, a bar or pie chart drawn here with the author's numbers, or a PNG or JPEG
// from the lesson's pictures folder. The numbers and names on a drawn picture are not painted
// into it: they come back as texts for the module to lay over the picture, so that they are
// drawn in Persian digits by the app's own text renderer.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace grade6::lesson {

// A picture of the lesson's pictures folder: at most this many bytes and pixels a side.
inline constexpr std::size_t kMaxPictureFileBytes = 2 << 20;
inline constexpr int kMaxPictureFileSide = 2048;

struct PictureText {
  double x = 0, y = 0;  // the text's centre, in the picture's pixels
  std::string text;
};

struct DrawnPicture {
  std::string address;  // the "data:" address of the PNG or JPEG
  int width = 0, height = 0;
  std::vector<PictureText> texts;
};

// What is wrong with the value's form, or nothing. A file's existence is not looked at here.
std::optional<std::string> pictureError(std::string_view value);

// The value drawn at `width` x `height` pixels (a file picture keeps its own size), its texts
// with it when `withTexts`; a file is read from `folder`. The value must have passed
// pictureError.
platform::Result<DrawnPicture> drawPicture(std::string_view value, int width, int height,
                                           const std::filesystem::path& folder, bool withTexts = true);

// "۳/۴", "۲۵", "−۳" for what the file writes in ASCII digits.
std::string persianDigits(std::string_view ascii);

}  // namespace grade6::lesson
