// The desktop guardian on real ends of the player: a crash signal in the main thread and in the
// mixing thread and SIGKILL in game mode on the dummy Xorg (display mode, gamma ramp, screen
// saver), SIGKILL in a window on the test display (gamma ramp, screen saver); and a player that
// says it gave everything back is left alone.
#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_guardian.h"
#include "desktop/gamma_ramp.h"
#include "desktop/screen_saver.h"
#include "sound/sound.h"
#include "support/child_process.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"

namespace glozmu {
namespace {

const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";

using testing::ReadScreen;
using Screen = testing::ScreenState;

// Gives the desktop back where a test left it changed on purpose: the first CRTC's ramp (the test
// display's only one) and the screen-saver timeout.
void PutBack(const std::string& name, const Screen& state) {
  Display* dpy = XOpenDisplay(name.c_str());
  if (dpy == nullptr) return;
  if (XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy))) {
    const int size = int(state.red.size());
    XRRCrtcGamma* gamma = XRRAllocGamma(size);
    if (resources->ncrtc > 0 && gamma != nullptr) {
      std::copy(state.red.begin(), state.red.end(), gamma->red);
      std::copy(state.green.begin(), state.green.end(), gamma->green);
      std::copy(state.blue.begin(), state.blue.end(), gamma->blue);
      XRRSetCrtcGamma(dpy, resources->crtcs[0], gamma);
    }
    if (gamma != nullptr) XRRFreeGamma(gamma);
    XRRFreeScreenResources(resources);
  }
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  XSetScreenSaver(dpy, state.saverTimeout, interval, blanking, exposures);
  XCloseDisplay(dpy);
}

void ExpectSameScreen(const Screen& after, const Screen& before) {
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  EXPECT_EQ(after.red, before.red);
  EXPECT_EQ(after.green, before.green);
  EXPECT_EQ(after.blue, before.blue);
  EXPECT_EQ(after.saverTimeout, before.saverTimeout);
}

// The player's thread that mixes, found by its name; 0 while there is none.
pid_t MixingThread(pid_t player) {
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(player) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    if (testing::ReadFileBytes(task.path() / "comm") == std::string(kMixingThreadName) + "\n")
      return static_cast<pid_t>(std::stol(task.path().filename().string()));
  }
  return 0;
}

class DesktopGuardianTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The guardian outlives the player it guards; as the subreaper the test inherits it and can
    // wait for it to finish its work.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }

  void TearDown() override {
    if (standIn_ > 0) kill(standIn_, SIGKILL);
    player_.Signal(SIGKILL);
    player_.Wait();
    WaitForChildren();
  }

  void MakeProduction() { ASSERT_TRUE(testing::WriteTinyProduction(production_, 30)); }

  void StartPlayer(const std::string& display, const std::string& options) {
    // No core files from the crashes on purpose.
    ASSERT_TRUE(player_.Start("sh -c 'ulimit -c 0; exec env DISPLAY=" + display +
                              " GLOZMU_MESSAGES=stderr:no " + kPlayer + " --data " +
                              production_.path().string() + " --sound none " + options + " 2> " +
                              ErrFile().string() + "'"));
  }

  // The stand-in's exit code, or 1000 + the signal that ended it; -1 at the deadline.
  int WaitForStandIn() {
    int status = 0;
    const bool ended = testing::WaitUntil([&] { return waitpid(standIn_, &status, WNOHANG) == standIn_; });
    standIn_ = 0;
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  // Waits for every child left (the guardian of a player that has gone); false at the deadline.
  static bool WaitForChildren() {
    return testing::WaitUntil([] {
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      return errno == ECHILD;
    });
  }

  // Starts the player, waits until it shows in the mode and has changed the ramp and the screen
  // saver, ends it with the signal (in its mixing thread or its main thread), and expects the
  // desktop back as it was before.
  void KillAndExpectTheDesktopBack(const std::string& display, const Screen& before,
                                   const std::string& options, int width, int height, int signal,
                                   bool inMixingThread) {
    StartPlayer(display, options);
    pid_t mixer = 0;
    ASSERT_TRUE(testing::WaitUntil([&] {
      const Screen now = ReadScreen(display);
      mixer = MixingThread(player_.pid());
      return now.width == width && now.height == height && now.red != before.red && now.saverTimeout == 0 &&
             mixer > 0;
    })) << testing::ReadFileBytes(ErrFile());
    ASSERT_EQ(syscall(SYS_tgkill, player_.pid(), inMixingThread ? mixer : player_.pid(), signal), 0);
    EXPECT_EQ(player_.Wait(), 1000 + signal);
    ASSERT_TRUE(WaitForChildren()) << "the guardian did not end";
    ExpectSameScreen(ReadScreen(display), before);
    const std::string err = testing::ReadFileBytes(ErrFile());
    if (signal != SIGKILL) {
      EXPECT_NE(err.find("glozmu: fatal signal " + std::to_string(signal)), err.npos) << err;
    }
    EXPECT_NE(err.find("the guardian did"), err.npos) << err;
  }

  std::filesystem::path ErrFile() const { return scratch_.path() / "err"; }

  testing::ChildProcess player_;
  pid_t standIn_ = 0;
  testing::TempDir production_;
  testing::TempDir scratch_;
};

TEST_F(DesktopGuardianTest, GameModeGammaAndScreenSaverComeBackAfterEveryDeath) {
  GLOZMU_REQUIRE_XORG();
  const char* xorg = testing::XorgDisplay();
  MakeProduction();
  const Screen before = ReadScreen(xorg);
  ASSERT_EQ(before.width, 1024);
  ASSERT_FALSE(before.red.empty());
  ASSERT_NE(before.saverTimeout, 0);
  const struct {
    const char* how;
    int signal;
    bool inMixingThread;
  } cases[] = {{"a crash in the main thread", SIGSEGV, false},
               {"a crash in the mixing thread", SIGSEGV, true},
               {"SIGKILL", SIGKILL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    KillAndExpectTheDesktopBack(xorg, before, "--fullscreen 800x600:32 --gamma 3", 800, 600, c.signal,
                                c.inMixingThread);
  }
}

TEST_F(DesktopGuardianTest, WindowedGammaAndScreenSaverComeBackAfterSigkill) {
  GLOZMU_REQUIRE_DISPLAY();
  const char* display = std::getenv("DISPLAY");
  MakeProduction();
  const Screen before = ReadScreen(display);
  ASSERT_FALSE(before.red.empty()) << "the test display has no gamma ramp";
  ASSERT_NE(before.saverTimeout, 0);
  KillAndExpectTheDesktopBack(display, before, "--no-launcher --window 64x48 --gamma 3", before.width,
                              before.height, SIGKILL, false);
}

TEST_F(DesktopGuardianTest, APlayerThatGaveEverythingBackIsLeftAlone) {
  GLOZMU_REQUIRE_DISPLAY();
  const char* display = std::getenv("DISPLAY");
  const Screen before = ReadScreen(display);
  ASSERT_FALSE(before.red.empty()) << "the test display has no gamma ramp";
  ASSERT_NE(before.saverTimeout, 0);
  GammaRamp dark;
  for (int i = 0; i < 256; ++i) dark.red[i] = dark.green[i] = dark.blue[i] = uint16_t(i * 100);
  for (const bool saysAllGivenBack : {false, true}) {
    SCOPED_TRACE(saysAllGivenBack ? "says all given back" : "just exits");
    // A stand-in player that changes the desktop and exits without giving anything back; the
    // second time it tells the guardian it did.
    standIn_ = fork();
    if (standIn_ == 0) {
      GammaRamp saved;
      const bool changed =
          StartDesktopGuardian() && SaveGammaRamp(saved) && WriteGammaRamp(dark) && SuspendScreenSaver();
      if (saysAllGivenBack) DismissDesktopGuardian();
      _exit(changed ? 0 : 1);
    }
    ASSERT_EQ(WaitForStandIn(), 0);
    ASSERT_TRUE(WaitForChildren()) << "the guardian did not end";
    const Screen after = ReadScreen(display);
    if (!saysAllGivenBack) {
      ExpectSameScreen(after, before);
      continue;
    }
    EXPECT_EQ(after.red, std::vector<uint16_t>(dark.red.begin(), dark.red.end()));
    EXPECT_EQ(after.saverTimeout, 0);
    PutBack(display, before);
  }
}

}  // namespace
}  // namespace glozmu
