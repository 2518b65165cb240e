// The encouragements of the sample encouragement pack: a band, not a page. The player shows an
// encouragement where it covers nothing the module shows (the closing text above all), and a band
// of 800 x 200 finds room under that text at the size the player gives it, where a page of the
// module's size would come out too small to read. The cheer stands on a card in the middle, the
// stars play at its ends, and none passes behind the cheer.

#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>

#include "tools/make-content/lottie_parts.hpp"
#include "tools/make-content/module_scripts.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6::tools {

namespace {

using lottie::Json;

constexpr int kWidth = 800;
constexpr int kHeight = 200;
// The card, and the cheer centred on it.
constexpr double kCardX = 400, kCardY = 100, kCardWidth = 520, kCardHeight = 140;

const lottie::Colour kCream = {0.99, 0.97, 0.91, 1};

Json cheerAnimation(int variant, int frames) {
  static const lottie::Colour kColours[] = {{1.00, 0.80, 0.25, 1},
                                            {0.96, 0.50, 0.60, 1},
                                            {0.40, 0.70, 0.95, 1},
                                            {0.45, 0.80, 0.50, 1},
                                            {0.70, 0.55, 0.95, 1}};
  lottie::Layers layers(frames);
  lottie::Motion card;
  card.position = card.anchor = lottie::still({kCardX, kCardY, 0});
  card.scale = lottie::growing(0, 8);
  layers.add({lottie::box(kCardX, kCardY, kCardWidth, kCardHeight, 30)}, kCream, card);

  // Stars at both ends of the card, in turn left and right, each end a column of its own; they
  // stand still, twinkle, or fly out from the card's ends, by variant.
  const int count = 3 + variant % 5;
  const int arrangement = variant % 3;
  const int perEnd = (count + 1) / 2;
  for (int i = 0; i < count; ++i) {
    const bool left = i % 2 == 0;
    const int k = i / 2;
    const double y = 40 + 120.0 * (k + 0.5) / perEnd;
    const double x = (left ? 70 : kWidth - 70) + ((k % 2) ? 28 : -28);
    const double size = 24 + 6 * ((i + variant) % 3);
    const int from = 3 * i;
    const double end = left ? kCardX - kCardWidth / 2 : kCardX + kCardWidth / 2;
    lottie::Motion motion;
    motion.position = arrangement == 2
                          ? lottie::moving({from, from + 18}, {Json{end, kCardY, 0}, Json{x, y, 0}})
                          : lottie::still({x, y, 0});
    motion.scale = lottie::growing(from, from + 16);
    motion.rotation = lottie::turning(frames, (i % 2 ? -0.5 : 0.5));
    if (arrangement == 1)
      motion.opacity = lottie::moving({from, from + 12, from + 24, frames},
                                      {Json{100}, Json{50}, Json{100}, Json{80}});
    layers.add({lottie::star(0, 0, 5, size * 0.45, size)},
               kColours[(i + variant) % std::size(kColours)], motion, from);
  }
  return layers.animation(kWidth, kHeight);
}

}  // namespace

std::string encouragementDocument(int number) {
  static constexpr const char* kCheers[] = {
      "آفرین!",
      "عالی بود!",
      "خیلی خوب!",
      "باریکلا!",
      "درود بر تو!",
      "ادامه بده!",
      "شگفت‌انگیز!",
      "تو می‌توانی!",
      "چه خوب!",
      "بسیار عالی!",
  };
  // From 45 to 60 frames, each a little different.
  const int frames = 45 + (number * 7) % 16;
  nlohmann::ordered_json doc = {
      {"movie", 1},
      {"width", kWidth},
      {"height", kHeight},
      {"frames", frames},
      {"animation", cheerAnimation(number, frames)},
  };
  doc["script"] = labelScript("cheer", int(kCardX), int(kCardY),
                              kCheers[(number - 1) % static_cast<int>(std::size(kCheers))]);
  return doc.dump(2) + "\n";
}

}  // namespace grade6::tools
