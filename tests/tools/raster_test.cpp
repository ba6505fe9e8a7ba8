// The art tool's rasteriser: anti-aliased coverage must add up to each shape's true area,
// whatever the primitive, boolean or transform, or edges would look too thin or too bold.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "art/raster.h"

namespace {

using namespace art;

// Measures the rasteriser by drawing white shapes on a 200 by 200 image and summing alpha, then
// comparing the sum with the area from geometry. CoveredArea does this for the hard-edged,
// soft-edged and clipped cases, and the soft-edge test also probes single pixels across one side.
constexpr float kPi = 3.14159265358979f;

// Alpha is every fourth byte from index 3; a pixel with alpha 51 adds 0.2. Parts of a shape
// outside the image add nothing.
double CoveredArea(const Shape& s, float soft = 0.0f) {
  Image im(200, 200);
  im.Fill(s, Hex(0xFFFFFF), soft);
  std::vector<uint8_t> px = im.Rgba8();
  double sum = 0;
  for (size_t i = 3; i < px.size(); i += 4) sum += px[i] / 255.0;
  return sum;
}

TEST(Raster, CoverageMatchesTheShapesArea) {
  const V2 c{100, 100};
  struct Case { const char* name; Shape shape; double area; };
  // Rounding a corner of radius r removes r * r * (1 - pi / 4), hence (4 - kPi) * 900 for four
  // corners of 30. The half arc is a band 50 * pi long and 10 wide, plus two half-disc caps of
  // radius 5. The concave outline appears in both windings, which must give the same area.
  const Case cases[] = {
      {"circle", Circle(c, 40), kPi * 1600},
      {"rectangle", RoundRect(20, 20, 180, 120, 0), 16000},
      {"rounded rectangle", RoundRect(20, 20, 180, 120, 30), 16000 - (4 - kPi) * 900},
      {"triangle", Polygon({{10, 10}, {190, 10}, {10, 190}}), 16200},
      {"concave polygon", Polygon({{20, 20}, {60, 20}, {60, 140}, {160, 140}, {160, 180}, {20, 180}}), 10400},
      {"clockwise polygon", Polygon({{20, 180}, {160, 180}, {160, 140}, {60, 140}, {60, 20}, {20, 20}}), 10400},
      {"capsule", Capsule({50, 100}, {150, 100}, 20), 100 * 40 + kPi * 400},
      {"ellipse", Ellipse(c, {60, 30}), kPi * 1800},
      {"ring", Ring(c, 50, 10), 2 * kPi * 50 * 10},
      {"half arc with round caps", Arc(c, 50, 10, 0, 180), kPi * 50 * 10 + kPi * 25},
      {"circle minus circle", Subtract(Circle(c, 60), Circle(c, 30)), kPi * (3600 - 900)},
      {"union of overlapping squares", Union(RoundRect(20, 20, 120, 120, 0), RoundRect(70, 70, 170, 170, 0)),
       10000 + 10000 - 2500},
      {"intersection", Intersect(RoundRect(20, 20, 120, 120, 0), RoundRect(70, 70, 170, 170, 0)), 2500},
      {"grown square", Grow(RoundRect(50, 50, 150, 150, 0), 10), 120 * 120 - (4 - kPi) * 100},
      {"rotated bar", Rotate(RoundRect(60, 80, 140, 120, 0), c, 30), 3200},
      {"scaled circle", Scale(Circle(c, 20), c, 2), kPi * 1600},
      {"moved circle", Move(Circle(c, 30), {40, -30}), kPi * 900},
  };
  for (const Case& k : cases) {
    // The tolerance is 0.6% of the area, so 96 pixels for the plain rectangle.
    EXPECT_NEAR(CoveredArea(k.shape), k.area, k.area * 0.006) << k.name;
  }
}

TEST(Raster, SoftEdgesSpreadCoverageWithoutLosingIt) {
  // A soft edge is symmetric about the outline, so straight edges keep their area.
  const Shape square = RoundRect(40, 40, 160, 160, 0);
  EXPECT_NEAR(CoveredArea(square, 8), 14400, 14400 * 0.01);
  Image im(200, 200);
  im.Fill(square, Hex(0xFFFFFF), 8);
  std::vector<uint8_t> px = im.Rgba8();
  auto alpha = [&](int x, int y) { return px[(static_cast<size_t>(y) * 200 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(100, 100), 255);
  // The top side lies at y = 40: 37 is three pixels outside, 43 three inside, and 20 is beyond the
  // reach of the softness.
  EXPECT_GT(alpha(100, 37), 20) << "a soft edge reaches outside the outline";
  EXPECT_LT(alpha(100, 43), 235) << "and fades inside it";
  EXPECT_EQ(alpha(100, 20), 0);
}

TEST(Raster, ShapesOutsideTheImageAreClipped) {
  EXPECT_DOUBLE_EQ(CoveredArea(Circle({-100, -100}, 30)), 0.0);
  // The centre sits on the left edge, so half the disc remains, about 2513 pixels.
  EXPECT_NEAR(CoveredArea(Circle({0, 100}, 40)), kPi * 1600 / 2, 20);
}

}  // namespace
