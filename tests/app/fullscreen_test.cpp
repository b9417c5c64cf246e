// Full screen, mode lists and gamma on a real X server with the dummy video driver (Xvfb has no
// game mode). scripts/test starts one and names it in GLOZMU_XORG_DISPLAY.
#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/display_gamma.h"
#include "support/child_process.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"

namespace glozmu {
namespace {

const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";

using testing::ScreenState;

class FullscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_XORG();
    display_ = testing::XorgDisplay();
    ASSERT_TRUE(testing::WriteTinyProduction(production_, 30));
  }

  ScreenState Screen() const { return testing::ReadScreen(display_); }

  // Starts the player on the dummy server; it is killed if it outlives the test.
  void Start(const std::string& options) {
    ASSERT_TRUE(child_.Start("env DISPLAY=" + display_ + " GLOZMU_MESSAGES=stderr:no " + kPlayer +
                             " --data " + production_.path().string() + " --sound none " + options + " 2> " +
                             (scratch_.path() / "err").string()));
  }

  // Polls the screen until it has this mode.
  bool WaitForMode(int width, int height) {
    return testing::WaitUntil([&] {
      const ScreenState now = Screen();
      return now.width == width && now.height == height;
    });
  }

  testing::ChildProcess child_;
  std::string display_;
  testing::TempDir production_;
  testing::TempDir scratch_;
};

TEST_F(FullscreenTest, GameModeAndGammaAreGivenBackOnTermination) {
  const ScreenState before = Screen();
  ASSERT_EQ(before.width, 1024);
  ASSERT_FALSE(before.red.empty());
  // The launcher's choice "800x600 / 32" must really enter game mode at depth 24.
  Start("--fullscreen 800x600:32 --gamma 3 --stats");
  const GammaRamp superBright = ComputeGammaRamp(0.8f);
  // The ramp is set after the mode switch: wait for both.
  ASSERT_TRUE(testing::WaitUntil([&] {
    const ScreenState now = Screen();
    return now.width == 800 && now.red.size() == 256u && (now.red[127] >> 8) == (superBright.red[127] >> 8);
  }));
  const ScreenState during = Screen();
  EXPECT_EQ(during.width, 800);
  EXPECT_EQ(during.height, 600);
  ASSERT_EQ(during.red.size(), 256u);
  // This server keeps 8 bits per entry.
  for (int i : {0, 63, 127, 255}) EXPECT_EQ(during.red[i] >> 8, superBright.red[i] >> 8) << i;
  child_.Signal(SIGTERM);
  EXPECT_EQ(child_.Wait(), 128 + SIGTERM) << testing::ReadFileBytes(scratch_.path() / "err");
  const ScreenState after = Screen();
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(after.red, before.red);
}

TEST_F(FullscreenTest, LauncherPreselectionEntersGameMode) {
  // The dummy screen lists 800x600 at depth 24: "800x600 / 32" is preselected with "Fullscreen".
  const ScreenState before = Screen();
  Start("--stats");
  ASSERT_TRUE(testing::WaitForWindow(display_.c_str(), "glOZMU System Launcher"));
  testing::PressKey(display_.c_str(), "glOZMU System Launcher", XK_Return);
  EXPECT_TRUE(WaitForMode(800, 600));
  ASSERT_TRUE(testing::WaitForWindow(display_.c_str(), "FREEGLUT"));  // freeglut's name for game mode
  testing::PressKey(display_.c_str(), "FREEGLUT", XK_Escape);
  EXPECT_EQ(child_.Wait(), 0);
  EXPECT_NE(testing::ReadFileBytes(scratch_.path() / "err").find("frames drawn"), std::string::npos);
  EXPECT_EQ(Screen().width, before.width);
}

TEST_F(FullscreenTest, ModeThatDoesNotExistIsReportedWithItsString) {
  Start("--fullscreen 123x45:32");
  EXPECT_EQ(child_.Wait(), 0);
  EXPECT_EQ(
      testing::ReadFileBytes(scratch_.path() / "err"),
      "123x45:32: This fullscreen mode is not supported by your video card.\nPlease choose another mode in "
      "the Settings Screen.\n");
}

}  // namespace
}  // namespace glozmu
