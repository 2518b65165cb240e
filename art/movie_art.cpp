#include "art/movie_art.hpp"

#include "art/art_kit.hpp"

namespace grade6::art {

platform::MovieLook movieLook() {
  platform::MovieLook look;
  look.keypadFill = palette::kPanel;
  look.keypadBorder = palette::kAccent;
  look.keyFill = palette::kLight;
  look.keyText = palette::kButtonText;
  look.okFill = palette::kButton;
  look.okText = palette::kButtonText;
  look.smallestKey = kSmallestTarget;
  look.fieldFill = palette::kLight;
  look.fieldBorder = palette::kDim;
  look.fieldOpenBorder = palette::kAccent;
  look.fieldText = palette::kButtonText;
  look.right = palette::kDownload;
  look.wrong = palette::kDanger;
  return look;
}

}  // namespace grade6::art
