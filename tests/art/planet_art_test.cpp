// The planets' decorations and names stay inside the planet's disc.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "art/menu_art.hpp"
#include "platform/display/container.hpp"

namespace grade6::art {
namespace {

TEST(PlanetArtTest, EveryDecorationStaysInsideThePlanet) {
  for (int n = 1; n <= 9; ++n) {
    auto body = planet(n, "olum");
    auto* disc = dynamic_cast<platform::Container*>(body.get());
    ASSERT_NE(disc, nullptr);
    const double radius = disc->bounds().width / 2;
    EXPECT_DOUBLE_EQ(radius, kPlanetRadius);
    int marks = 0;
    for (const auto& child : disc->children()) {
      const platform::Rect& b = child->bounds();
      const double edge = child->look().strokeWidth / 2;
      // The outline of the mark, stroke and all: its ellipse, or its box's corners.
      for (int k = 0; k < 72; ++k) {
        const double a = 2 * std::numbers::pi * k / 72;
        double x, y;
        if (child->look().shape == platform::Shape::Ellipse) {
          x = b.x + b.width / 2 + (b.width / 2 + edge) * std::cos(a);
          y = b.y + b.height / 2 + (b.height / 2 + edge) * std::sin(a);
        } else {
          x = (std::cos(a) < 0 ? b.x - edge : b.x + b.width + edge);
          y = (std::sin(a) < 0 ? b.y - edge : b.y + b.height + edge);
        }
        x += child->x();
        y += child->y();
        EXPECT_LE(std::hypot(x, y), radius) << "planet " << n << " " << child->name();
      }
      ++marks;
    }
    EXPECT_GE(marks, 2) << "planet " << n;  // a decoration and the name
  }
}

}  // namespace
}  // namespace grade6::art
