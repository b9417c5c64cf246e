// Full screen, mode lists and gamma on a real X server with the dummy video driver (Xvfb has no
// game mode). scripts/test starts one and names it in GLOZMU_XORG_DISPLAY.
#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/display.h"
#include "support/music_fixture.h"
#include "support/temp_dir.h"
#include "x_keys.h"

namespace glozmu {
namespace {

const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";
const std::string kProjectTool = std::string(GLOZMU_BINARY_DIR) + "/glozmu-sqp";

struct ScreenState {
  int width = 0, height = 0;
  std::vector<uint16_t> red;  // the screen's gamma ramp
};

class FullscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("GLOZMU_XORG_DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "needs the dummy Xorg server that scripts/test starts";
    display_ = display;
    const auto json =
        production_.Write("p.json", "{\"start\": 0, \"end\": 30, \"name\": \"p\", \"tracks\": []}");
    std::filesystem::create_directories(production_.path() / "scr");
    ASSERT_EQ(testing::RunCommand(kProjectTool + " build " + json.string() + " " +
                                  (production_.path() / "scr" / "script.sqp").string()),
              0);
    production_.Write("halcyra.mp3", testing::EncodeMp3(testing::SineWave(440, 0.5, 31 * 44100)));
  }

  ScreenState Screen() const {
    ScreenState state;
    Display* dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr) return state;
    // freeglut switches modes through VidMode, which RandR's view of the screen does not follow.
    int dotClock = 0;
    XF86VidModeModeLine line{};
    if (XF86VidModeGetModeLine(dpy, DefaultScreen(dpy), &dotClock, &line)) {
      state.width = line.hdisplay;
      state.height = line.vdisplay;
      if (line.privsize > 0) XFree(line.c_private);
    }
    // The ramp as game mode sets it: through VidMode as well.
    int size = 0;
    if (XF86VidModeGetGammaRampSize(dpy, DefaultScreen(dpy), &size) && size > 0) {
      std::vector<uint16_t> green(size), blue(size);
      state.red.resize(size);
      XF86VidModeGetGammaRamp(dpy, DefaultScreen(dpy), size, state.red.data(), green.data(), blue.data());
    }
    XCloseDisplay(dpy);
    return state;
  }

  pid_t Start(const std::string& options) {
    const std::string command = "DISPLAY=" + display_ + " GLOZMU_MESSAGES=stderr:no exec " + kPlayer +
                                " --data " + production_.path().string() + " --sound none " + options +
                                " 2> " + (scratch_.path() / "err").string();
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
      _exit(127);
    }
    return child;
  }

  static int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  std::string display_;
  testing::TempDir production_;
  testing::TempDir scratch_;
};

TEST_F(FullscreenTest, GameModeAndGammaAreGivenBackOnTermination) {
  const ScreenState before = Screen();
  ASSERT_EQ(before.width, 1024);
  ASSERT_FALSE(before.red.empty());
  // The launcher's choice "800x600 / 32" must really enter game mode at depth 24.
  const pid_t child = Start("--fullscreen 800x600:32 --gamma 3 --stats");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const ScreenState during = Screen();
  EXPECT_EQ(during.width, 800);
  EXPECT_EQ(during.height, 600);
  ASSERT_EQ(during.red.size(), 256u);
  // This server keeps 8 bits per entry.
  const GammaRamp superBright = ComputeGammaRamp(0.8f);
  for (int i : {0, 63, 127, 255}) EXPECT_EQ(during.red[i] >> 8, superBright.red[i] >> 8) << i;
  kill(child, SIGTERM);
  EXPECT_EQ(Wait(child), 128 + SIGTERM) << testing::ReadFileBytes(scratch_.path() / "err");
  const ScreenState after = Screen();
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(after.red, before.red);
}

TEST_F(FullscreenTest, LauncherPreselectionEntersGameMode) {
  // The dummy screen lists 800x600 at depth 24: "800x600 / 32" is preselected with "Fullscreen".
  const ScreenState before = Screen();
  const pid_t child = Start("--stats");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  testing::PressKey(display_.c_str(), "glOZMU System Launcher", XK_Return);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const ScreenState during = Screen();
  EXPECT_EQ(during.width, 800);
  EXPECT_EQ(during.height, 600);
  testing::PressKey(display_.c_str(), "FREEGLUT", XK_Escape);  // freeglut's name for game mode
  EXPECT_EQ(Wait(child), 0);
  EXPECT_NE(testing::ReadFileBytes(scratch_.path() / "err").find("frames drawn"), std::string::npos);
  EXPECT_EQ(Screen().width, before.width);
}

TEST_F(FullscreenTest, ModeThatDoesNotExistIsReportedWithItsString) {
  const pid_t child = Start("--fullscreen 123x45:32");
  EXPECT_EQ(Wait(child), 0);
  EXPECT_EQ(
      testing::ReadFileBytes(scratch_.path() / "err"),
      "123x45:32: This fullscreen mode is not supported by your video card.\nPlease choose another mode in "
      "the Settings Screen.\n");
}

}  // namespace
}  // namespace glozmu
