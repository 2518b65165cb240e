#pragma once
// The texts a module shows that the renderer cannot lay out as written: a fraction with an empty
// part (`/4`, `3/`), which is drawn as it stands, not stacked; and a text that does not fit where
// it is shown. A button's or a number field's text must fit its box, each expression on one of
// its lines (an expression wider than the box would be broken in two) and every line, stacked
// fractions and all, within its height; a label, drawn about its point, must stay on the screen.
//
// The checker looks after every step of its play; each problem of an object is told once.

#include <set>
#include <string>
#include <vector>

#include "platform/render/text_extents.hpp"

namespace platform {
class MovieLayer;
}

namespace grade6::tools {

class TextFit {
 public:
  explicit TextFit(const platform::MovieLayer& layer) : layer_(layer) {}

  // Looks at what the script shows now.
  void look();
  // One line for each problem found so far, in the order found:
  //   label "q" writes a fraction with an empty part: "3/"
  //   button "b" cannot hold its text "۱۲۳ + ۴۵۶" (it takes 190 x 62; the box is 120 x 60)
  //   label "q" reaches past the screen's edge with "..." (x -40 to 850; the screen shows x
  //   -16.7 to 816.7)
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void tell(std::string line);

  const platform::MovieLayer& layer_;
  platform::TextExtents extents_;
  std::set<std::string> told_;
  std::vector<std::string> problems_;
};

}  // namespace grade6::tools
