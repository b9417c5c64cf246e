/*
 * Checks two calculations by their return values alone: the gamma ramp, at chosen entries for
 * three settings, and the text that names a game mode by width, height and colour depth.
 */
#include "app/display.h"

#include <gtest/gtest.h>

#include "app/display_gamma.h"

namespace glozmu {
namespace {

TEST(Display, GammaRampFollowsTheFormula) {
  // g = a² + 0.5 a + 0.5; entry i = trunc(65535 × ((i + 1) / 256)^(1/g) + 0.5).
  const struct {
    float a;
    uint16_t entry0, entry1, entry63, entry127, entry254;
  } cases[] = {
      {0.3f, 36, 93, 10067, 25685, 65189},
      {0.666f, 851, 1465, 22123, 38077, 65334},
      {0.8f, 1789, 2806, 26639, 41783, 65369},
  };
  for (const auto& c : cases) {
    const GammaRamp ramp = ComputeGammaRamp(c.a);
    EXPECT_EQ(ramp.red[0], c.entry0) << c.a;
    EXPECT_EQ(ramp.red[1], c.entry1) << c.a;
    EXPECT_EQ(ramp.red[63], c.entry63) << c.a;
    EXPECT_EQ(ramp.red[127], c.entry127) << c.a;
    EXPECT_EQ(ramp.red[254], c.entry254) << c.a;
    // (255 + 1) / 256 is 1, and 1 to whatever power stays 1, so the last entry is trunc(65535.5) =
    // 65535 for each a.
    EXPECT_EQ(ramp.red[255], 65535) << c.a;
    EXPECT_EQ(ramp.green, ramp.red);
    EXPECT_EQ(ramp.blue, ramp.red);
  }
}

TEST(Display, GameModeStrings) {
  EXPECT_EQ(GameModeString(640, 480, 16), "640x480:16");
  EXPECT_EQ(GameModeString(1024, 768, 32), "1024x768:32");
}

}  // namespace
}  // namespace glozmu
