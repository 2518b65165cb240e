#pragma once
// The script of an explanation built from a lesson's pages: one page at a time, its title at
// the top, its paragraphs on the lines the tool laid them out on, its picture beside them with
// the picture's numbers and names over it, and its narration spoken as the page appears. Below
// them, clear of the player's panel: "next page" on the left (Persian reads on leftwards),
// "listen again" in the middle, "previous page" on the right.

#include <string>
#include <vector>

namespace grade6::lesson {

struct PlacedText {
  double x = 0, y = 0;  // the centre, in module units
  std::string text;
};

struct PlacedPicture {
  std::string asset;
  double x = 0, y = 0, width = 0, height = 0;
};

struct PageLayout {
  std::string title;
  std::vector<PlacedText> lines;  // the paragraphs' lines, then the picture's texts
  std::vector<PlacedPicture> pictures;
  std::string voice;  // the sound asset of its narration
};

// The control names, which the pupil never sees.
inline constexpr const char* kNextPage = "next_page";
inline constexpr const char* kPreviousPage = "previous_page";
inline constexpr const char* kListen = "listen";

std::string pageScript(const std::vector<PageLayout>& pages);

}  // namespace grade6::lesson
