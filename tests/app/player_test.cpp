// The real player binary on a tiny production made by our own tools: a project of half a second
// (frames 0 to 30), a one-second tone and a tiny loading module.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/display_gamma.h"
#include "desktop/display_modes.h"
#include "desktop/gamma_ramp.h"
#include "desktop/screen_saver.h"
#include "support/child_process.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"

namespace glozmu {
namespace {

const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    MakeProduction(0.5);
  }

  void MakeProduction(double endSeconds) {
    ASSERT_TRUE(testing::WriteTinyProduction(production_, endSeconds));
  }

  // Runs the player with the options; stderr goes to the returned text, stdout to `out`.
  int Play(const std::string& options, std::string* err = nullptr, const std::string& out = "/dev/null") {
    const std::string errFile = (scratch_.path() / "stderr").string();
    const int status = testing::RunWithDeadline("GLOZMU_MESSAGES=stderr:no " + kPlayer + " --data " +
                                                production_.path().string() + " " + options + " > " + out +
                                                " 2> " + errFile);
    if (err) *err = testing::ReadFileBytes(errFile);
    return status;
  }

  testing::TempDir production_;
  testing::TempDir scratch_;
};

TEST_F(PlayerTest, PlaysATinyShowToItsEnd) {
  std::string err;
  EXPECT_EQ(Play("--no-launcher --window 320x240 --sound none --stats", &err), 0) << err;
  EXPECT_NE(err.find("frames drawn"), std::string::npos) << err;
}

TEST_F(PlayerTest, CaptureDrawsEachFrameOnceAndTheSameEveryTime) {
  const auto first = scratch_.path() / "first";
  const auto second = scratch_.path() / "second";
  std::string err;
  ASSERT_EQ(Play("--window 64x48 --capture " + first.string() + " --frames 3:8", &err), 0) << err;
  ASSERT_EQ(Play("--window 64x48 --capture " + second.string() + " --frames 3:8", &err), 0) << err;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(first)) {
    ++count;
    EXPECT_EQ(testing::ReadFileBytes(entry.path()), testing::ReadFileBytes(second / entry.path().filename()));
  }
  EXPECT_EQ(count, 6);
  for (int frame = 3; frame <= 8; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", frame);
    EXPECT_TRUE(std::filesystem::exists(first / name)) << name;
  }
  // Raw RGB on stdout: three frames of 64 × 48.
  const std::string raw = (scratch_.path() / "raw").string();
  ASSERT_EQ(Play("--window 64x48 --capture - --frames 28:40", &err, raw), 0) << err;
  EXPECT_EQ(testing::ReadFileBytes(raw).size(), 3u * 64 * 48 * 3);  // the show ends at frame 30
  // A reader that stops early is a write error with its message, not a death by SIGPIPE.
  const auto status = scratch_.path() / "status";
  const auto errFile = scratch_.path() / "pipe-err";
  testing::RunWithDeadline("sh -c '(GLOZMU_MESSAGES=stderr:no " + kPlayer + " --data " +
                           production_.path().string() + " --window 64x48 --capture - --frames 1:30 2> " +
                           errFile.string() + "; echo $? > " + status.string() +
                           ") | head -c 10 > /dev/null'");
  EXPECT_EQ(testing::ReadFileBytes(status), "1\n");
  EXPECT_NE(testing::ReadFileBytes(errFile).find("cannot write frame"), std::string::npos);
}

TEST_F(PlayerTest, StartTimeRules) {
  // One argument is the start time; the show draws the frames after it. At or past the end, or
  // negative, it starts from the beginning; two arguments are both ignored.
  const struct {
    const char* arguments;
    int firstFrame;
  } cases[] = {{"0.25", 16}, {"100", 1}, {"-1", 1}, {"0.25 0.3", 1}, {"", 1}};
  for (const auto& c : cases) {
    const auto dir = scratch_.path() / (std::string("start") + c.arguments);
    std::string err;
    ASSERT_EQ(Play("--window 64x48 --capture '" + dir.string() + "' " + c.arguments, &err), 0) << err;
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
    EXPECT_EQ(count, 30 - c.firstFrame + 1) << c.arguments;
  }
  std::string err;
  EXPECT_NE(Play("--window 64x48 abc", &err), 0);
  EXPECT_NE(err.find("\"abc\" is an invalid float"), std::string::npos) << err;
}

TEST_F(PlayerTest, MissingProductionOrMusicIsReported) {
  testing::TempDir empty;
  std::string err;
  EXPECT_EQ(testing::RunWithDeadline(kPlayer + " --no-launcher --data " + empty.path().string() + " 2> " +
                                     (scratch_.path() / "e").string()),
            1);
  err = testing::ReadFileBytes(scratch_.path() / "e");
  EXPECT_NE(err.find("no production in " + empty.path().string()), std::string::npos) << err;
  EXPECT_NE(err.find("velkarin.dat"), std::string::npos) << err;

  // No launcher window without a display: its message, then the end.
  EXPECT_EQ(testing::RunWithDeadline("env -u DISPLAY -u GLOZMU_MESSAGES " + kPlayer + " --data " +
                                     production_.path().string() + " 2> " + (scratch_.path() / "e").string()),
            0);
  EXPECT_EQ(testing::ReadFileBytes(scratch_.path() / "e"), "Warning: Launcher: WinCreate failed.\n");

  std::filesystem::remove(production_.path() / "halcyra.mp3");
  EXPECT_EQ(Play("--no-launcher --window 64x48 --sound none", &err), 0);
  EXPECT_EQ(err, "Sound Error: Couldn't load halcyra.mp3!\n");
}

// Starts the player in the background; it is killed if it outlives the test.
void StartPlayer(testing::ChildProcess& child, const std::string& options,
                 const std::filesystem::path& errFile) {
  ASSERT_TRUE(
      child.Start("env GLOZMU_MESSAGES=stderr:no " + kPlayer + " " + options + " 2> " + errFile.string()));
}

TEST_F(PlayerTest, EscapeAndTerminationGiveTheDesktopBack) {
  MakeProduction(30);
  GammaRamp desktop;
  const bool hasGamma = ReadGammaRamp(desktop);
  const bool saverOn = ScreenSaverOn();
  const struct {
    const char* how;
    int exitCode;
  } cases[] = {{"escape", 0}, {"SIGTERM", 128 + SIGTERM}};
  for (const auto& c : cases) {
    const auto err = scratch_.path() / c.how;
    testing::ChildProcess child;
    StartPlayer(child,
                "--data " + production_.path().string() + " --window 64x48 --sound none --gamma 1 --stats",
                err);
    // The show window exists once the desktop has been changed.
    ASSERT_TRUE(testing::WaitForWindow(nullptr, "glOZMU")) << c.how;
    if (hasGamma) {
      GammaRamp during;
      EXPECT_TRUE(testing::WaitUntil([&] {
        return ReadGammaRamp(during) && during.red[127] == ComputeGammaRamp(0.3f).red[127];
      })) << c.how;
    }
    EXPECT_FALSE(ScreenSaverOn()) << c.how;
    if (std::strcmp(c.how, "escape") == 0) {
      testing::PressKey(nullptr, "glOZMU", XK_Escape);
    } else {
      child.Signal(SIGTERM);
    }
    EXPECT_EQ(child.Wait(), c.exitCode) << c.how;
    // The statistics are the newest exit action: printed means the actions ran.
    EXPECT_NE(testing::ReadFileBytes(err).find("frames drawn"), std::string::npos) << c.how;
    GammaRamp after;
    if (hasGamma) {
      ASSERT_TRUE(ReadGammaRamp(after));
      EXPECT_EQ(after.red, desktop.red) << c.how;
    }
    EXPECT_EQ(ScreenSaverOn(), saverOn) << c.how;
  }
}

TEST_F(PlayerTest, LauncherStartsTheShowOnEnterAndCloseAndEndsOnEscape) {
  // Xvfb has no 800x600 mode, so nothing is preselected: the current desktop mode is used, with
  // "Fullscreen" ticked, and Xvfb cannot enter game mode: the show's start shows as that message.
  const struct {
    const char* how;
    bool showStarts;
  } cases[] = {{"enter", true}, {"close", true}, {"escape", false}};
  for (const auto& c : cases) {
    const auto err = scratch_.path() / c.how;
    testing::ChildProcess child;
    StartPlayer(child, "--data " + production_.path().string() + " --sound none", err);
    ASSERT_TRUE(testing::WaitForWindow(nullptr, "glOZMU System Launcher")) << c.how;
    // Asked while the launcher holds the display open: an Xvfb without clients may be resetting.
    const DisplayMode desktop = CurrentDisplayMode();
    if (std::strcmp(c.how, "close") == 0) {
      testing::CloseWindow(nullptr, "glOZMU System Launcher");
    } else {
      testing::PressKey(nullptr, "glOZMU System Launcher",
                        std::strcmp(c.how, "enter") == 0 ? XK_Return : XK_Escape);
    }
    EXPECT_EQ(child.Wait(), 0) << c.how;
    const std::string started = std::to_string(desktop.width) + "x" + std::to_string(desktop.height) +
                                ":32: This fullscreen mode is not supported by your video card.\n"
                                "Please choose another mode in the Settings Screen.\n";
    EXPECT_EQ(testing::ReadFileBytes(err), c.showStarts ? started : "") << c.how;
  }
}

// Started with no production in the working directory and no --data, the player refuses in one line
// and names the sample production that came with it, in a build folder or installed, without
// playing it.
TEST(PlayerRefusal, NamesTheSampleThatCameWithThePlayer) {
  const struct {
    const char* player;  // inside the root
    const char* sample;  // where velkarin.dat is, or nothing
    const char* advice;  // after "...is there; "
  } cases[] = {
      {"bin/glozmu", "share/glozmu",
       "the sample production is in {root}/share/glozmu: play it with glozmu --data "
       "{root}/share/glozmu, or point --data at your own\n"},
      {"glozmu", "demo",
       "the sample production is in {root}/demo: play it with glozmu --data {root}/demo, or "
       "point --data at your own\n"},
      {"glozmu", "", "build the sample with scripts/build or point --data at a production\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player + std::string(" ") + c.sample);
    testing::TempDir root, empty;
    const std::filesystem::path player = root.path() / c.player;
    std::filesystem::create_directories(player.parent_path());
    std::filesystem::create_hard_link(kPlayer, player);
    if (*c.sample) root.Write(std::string(c.sample) + "/velkarin.dat", "not read");
    const auto err = root.path() / "err";
    EXPECT_EQ(testing::RunWithDeadline("-C " + empty.path().string() + " " + player.string() +
                                       " --no-launcher --sound none 2> " + err.string()),
              1);
    std::string advice = c.advice;
    for (size_t at; (at = advice.find("{root}")) != std::string::npos;)
      advice.replace(at, 6, root.path().string());
    EXPECT_EQ(testing::ReadFileBytes(err), "glozmu: no production in " + empty.path().string() +
                                               "/: neither velkarin.dat nor scr/script.sqp is there; " +
                                               advice);
  }
}

}  // namespace
}  // namespace glozmu
