// The desktop modules on the test's X display: the mode list, the screen saver and the gamma ramp,
// each changed and given back.
#include <gtest/gtest.h>

#include "support/requirements.h"

#include <cstdlib>

#include "desktop/display_modes.h"
#include "desktop/gamma_ramp.h"
#include "desktop/screen_saver.h"
#include "desktop/x_connection.h"

namespace glozmu {
namespace {

class DesktopStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    ResetXConnection();
    ResetDisplayModes();
    ResetGammaRamp();
    ResetScreenSaver();
  }
};

TEST_F(DesktopStateTest, ModesComeFromTheScreen) {
  const std::vector<DisplayMode> modes = ListDisplayModes();
  ASSERT_FALSE(modes.empty());
  const DisplayMode current = CurrentDisplayMode();
  EXPECT_GT(current.width, 0);
  // Depth 24 is stored in 32 bits per pixel, and that is what the mode list says.
  EXPECT_EQ(current.bits, 32);
  for (const DisplayMode& mode : modes) EXPECT_EQ(mode.bits, current.bits);
  const DisplayMode none = DisplayModeAt(-1);
  EXPECT_EQ(none.width, current.width);
  EXPECT_EQ(none.height, current.height);
  EXPECT_EQ(DisplayModeAt(0).width, modes[0].width);
}

TEST_F(DesktopStateTest, ScreenSaverIsGivenBack) {
  const bool before = ScreenSaverOn();
  EXPECT_EQ(SuspendScreenSaver(), before);
  EXPECT_FALSE(ScreenSaverOn());
  RestoreScreenSaver();
  EXPECT_EQ(ScreenSaverOn(), before);
}

TEST_F(DesktopStateTest, GammaRampIsSetAndGivenBackExactly) {
  GammaRamp saved;
  ASSERT_TRUE(SaveGammaRamp(saved)) << "the test display has no gamma ramp";
  GammaRamp dark;
  for (int i = 0; i < 256; ++i) dark.red[i] = dark.green[i] = dark.blue[i] = uint16_t(i * 100);
  ASSERT_TRUE(WriteGammaRamp(dark));
  GammaRamp now;
  ASSERT_TRUE(ReadGammaRamp(now));
  EXPECT_EQ(now.red, dark.red);
  EXPECT_EQ(now.blue, dark.blue);
  RestoreGammaRamp();
  ASSERT_TRUE(ReadGammaRamp(now));
  EXPECT_EQ(now.red, saved.red);
  EXPECT_EQ(now.green, saved.green);
  EXPECT_EQ(now.blue, saved.blue);
}

}  // namespace
}  // namespace glozmu
