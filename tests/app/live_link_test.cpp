// The player's side of the live link, with a stand-in library in place of zep_live.so: loaded into
// the test's own process for the frame loop's exchange with the editor, and beside a copy of the
// player for the debug question at start.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/live_link.h"
#include "app/program.h"
#include "app/show_clock.h"
#include "app/show_music.h"
#include "project/sqp_bytes.h"
#include "sound/sound.h"
#include "support/child_process.h"
#include "support/music_fixture.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"

namespace glozmu {
namespace {

// The stand-in's steering calls.
struct StandIn {
  DynamicLibrary library;
  void (*reset)() = nullptr;
  void (*want)(int32_t) = nullptr;
  int32_t (*lastSent)() = nullptr;
  void (*offerProject)(const void*, int32_t) = nullptr;
};

StandIn LoadStandIn() {
  StandIn standIn;
  standIn.library.handle = dlopen(GLOZMU_STAND_IN_LINK, RTLD_NOW | RTLD_LOCAL);
  standIn.reset = reinterpret_cast<void (*)()>(LibrarySymbol(standIn.library, "StandInReset"));
  standIn.want = reinterpret_cast<void (*)(int32_t)>(LibrarySymbol(standIn.library, "StandInWant"));
  standIn.lastSent = reinterpret_cast<int32_t (*)()>(LibrarySymbol(standIn.library, "StandInLastSent"));
  standIn.offerProject =
      reinterpret_cast<void (*)(const void*, int32_t)>(LibrarySymbol(standIn.library, "StandInOfferProject"));
  return standIn;
}

TEST(LiveLink, InactiveWithoutALibraryOrItsEntryPoints) {
  ResetLiveLink();
  // The test program has no zep_live.so beside it; the C library has none of the five exports.
  EXPECT_FALSE(StartLiveLink());
  EXPECT_FALSE(StartLiveLinkWith({dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL)}));
  EXPECT_FALSE(gLiveLink.active);
  EXPECT_FALSE(LiveLinkReloadPending());
  EXPECT_EQ(LiveLinkScriptAddress(), nullptr);
  EXPECT_EQ(LiveLinkScriptLength(), -1);
  EXPECT_EQ(LiveLinkSetFrame(123), 123);
}

class DebugModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLiveLink();
    ResetFrameLoop();
    ResetShowMusic();
    ResetProgram();
    ResetSoundSystem();
    standIn_ = LoadStandIn();
    ASSERT_NE(standIn_.reset, nullptr) << dlerror();
    standIn_.reset();
    setenv("ZEP_STAND_IN_START", "1", 1);
    ASSERT_TRUE(StartLiveLinkWith(standIn_.library));
    unsetenv("ZEP_STAND_IN_START");
    ASSERT_TRUE(StartSoundSystem(SoundOutput::ManualClock));
    // Five seconds of a looping soundtrack, as debug mode opens it.
    gShowMusic.stream = OpenSoundStreamFromMemory(
        [] {
          const std::string mp3 = testing::EncodeMp3(testing::SineWave(440, 0.5, 5 * 44100));
          return std::vector<uint8_t>(mp3.begin(), mp3.end());
        }(),
        true);
    ASSERT_NE(gShowMusic.stream, nullptr);
    gProgram.debugMode = true;
    gFrameLoop.project.startFrame = 30;
    gFrameLoop.project.endFrame = 240;
  }
  void TearDown() override { CloseSoundStream(gShowMusic.stream); }
  StandIn standIn_;
};

TEST_F(DebugModeTest, TheEditorMovesThePlayheadOnlyWhenItAnswersAnotherPosition) {
  const struct {
    int32_t streamMs;
    int32_t editorUnit;  // -1: the editor sends back what it got
    int32_t drawnMs;     // also where the music stands afterwards
    int32_t frame;
  } cases[] = {
      {1234, -1, 1234, 74},  // 30 units sent and returned: no seek, not even to 1200
      {1239, 30, 1239, 74},  // the editor names the unit it got: still no seek
      {1234, 50, 2000, 120}, {1234, 0, 0, 0},
      {4100, -1, 500, 30},  // past the end frame: back to the start frame
  };
  for (const auto& c : cases) {
    standIn_.reset();
    gFrameLoop.currentFrame = 0;
    SeekStreamMs(gShowMusic.stream, c.streamMs);
    if (c.editorUnit >= 0) standIn_.want(c.editorUnit);
    EXPECT_EQ(WaitForNextFrame(), c.drawnMs) << c.streamMs << " " << c.editorUnit;
    EXPECT_EQ(gFrameLoop.currentFrame, c.frame) << c.streamMs << " " << c.editorUnit;
    EXPECT_EQ(StreamPositionMs(gShowMusic.stream), c.drawnMs) << c.streamMs << " " << c.editorUnit;
    EXPECT_EQ(standIn_.lastSent(), c.streamMs / 40) << c.streamMs;
  }
}

TEST_F(DebugModeTest, ANewProjectIsSwappedInBeforeTheFrameAndABrokenOneIsIgnored) {
  testing::SqpBytes two;
  two.Header(0.5, 3.0, "two", {}, 2).Track(0, 0, 2, 1, 1, true, 0).Track(0, 0, 2, 2, 1, true, 0);
  testing::SqpBytes one;
  one.Header(1.0, 2.0, "one", {}, 1).Track(0, 0, 2, 7, 1, true, 0);
  SeekStreamMs(gShowMusic.stream, 1000);
  standIn_.offerProject(two.bytes.data(), int32_t(two.bytes.size()));
  WaitForNextFrame();
  ASSERT_EQ(gFrameLoop.project.tracks.size(), 2u);
  EXPECT_EQ(gFrameLoop.project.endFrame, 180);

  // Fewer tracks: nothing of the second is left for the frame drawn next.
  standIn_.offerProject(one.bytes.data(), int32_t(one.bytes.size()));
  WaitForNextFrame();
  EXPECT_EQ(gFrameLoop.project.name, "ONE");
  EXPECT_EQ(gFrameLoop.project.trackCount, 1);
  ASSERT_EQ(gFrameLoop.project.tracks.size(), 1u);
  EXPECT_EQ(gFrameLoop.project.tracks[0].layer, 7);

  // A block that ends early keeps the project; its new end frame (3 s) would not have wrapped
  // the playhead, the kept one (2 s) does.
  SeekStreamMs(gShowMusic.stream, 2500);
  standIn_.offerProject(two.bytes.data(), int32_t(two.bytes.size()) - 1);
  EXPECT_EQ(WaitForNextFrame(), FrameClock::Ms(60));
  EXPECT_EQ(gFrameLoop.project.name, "ONE");
}

// The player, copied into a folder of its own with the stand-in beside it as zep_live.so: the
// library is only ever looked for beside the executable.
class DebugQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    ASSERT_TRUE(testing::WriteTinyProduction(production_, 30));
    std::error_code error;
    std::filesystem::create_hard_link(testing::BuiltProgram("glozmu"), player_, error);
    if (error) std::filesystem::copy_file(testing::BuiltProgram("glozmu"), player_);
    std::filesystem::copy_file(GLOZMU_STAND_IN_LINK, bin_.path() / kLiveLinkLibrary);
  }
  testing::TempDir production_, bin_, scratch_;
  const std::filesystem::path player_ = bin_.path() / "glozmu";
};

TEST_F(DebugQuestionTest, AskedOnlyWhenTheLinkStartsAndYesOpensTheSmallWindow) {
  const struct {
    const char* start;   // what the stand-in's start call returns
    const char* answer;  // GLOZMU_MESSAGES
    bool asked;
    const char* window;  // the launcher, or the show's window in debug mode
  } cases[] = {
      {"0", "stderr:yes", false, "glOZMU System Launcher"},
      {"1", "stderr:no", true, "glOZMU System Launcher"},
      {"1", "stderr:yes", true, "glOZMU"},
  };
  for (const auto& c : cases) {
    const auto err = scratch_.path() / (std::string(c.start) + c.answer);
    testing::ChildProcess child;
    ASSERT_TRUE(child.Start(std::string("env ZEP_STAND_IN_START=") + c.start +
                            " GLOZMU_MESSAGES=" + c.answer + " " + player_.string() + " --data " +
                            production_.path().string() + " --sound none 2> " + err.string()));
    ASSERT_TRUE(testing::WaitForWindow(nullptr, c.window)) << c.start << " " << c.answer;
    testing::PressKey(nullptr, c.window, XK_Escape);
    EXPECT_EQ(child.Wait(), 0) << c.start << " " << c.answer;
    const std::string text = testing::ReadFileBytes(err);
    EXPECT_EQ(text.find("ZEP: ZEP_DEBUG_MODE=TRUE") != std::string::npos, c.asked) << text;
  }
}

}  // namespace
}  // namespace glozmu
