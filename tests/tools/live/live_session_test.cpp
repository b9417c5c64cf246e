// Authoring with the real player, its zep_live.so and the editor stand-in glozmu-live: the player
// in debug mode under the X display, the editor fed commands through a pipe, the picture read
// from the player's window and the playhead from what the editor prints.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/live_session.h"
#include "support/requirements.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"

namespace glozmu {
namespace {

using namespace std::chrono_literals;
using testing::ColourProject;
using testing::Rgb;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kCyan{0, 255, 255};

class LiveSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    ASSERT_TRUE(testing::WriteTinyProduction(production_, 30));
    std::string why;
    ASSERT_TRUE(session_.Start(production_.path(),
                               ColourProject({{0, 10, kRed}, {10, 20, kGreen}, {20, 30, kBlue}}), why))
        << why;
    // The editor's project replaces the production's empty one.
    ASSERT_TRUE(testing::WaitUntil([&] { return session_.Shows(kRed); }, 60s)) << session_.Report();
  }

  void EndPlayer() {
    testing::PressKey(nullptr, "glOZMU", XK_Escape);
    EXPECT_EQ(session_.player.Wait(), 0) << session_.Report();
  }

  bool WaitForColour(const Rgb& colour) {
    return testing::WaitUntil([&] { return session_.Shows(colour); });
  }

  testing::TempDir production_;
  testing::LiveSession session_;
};

TEST_F(LiveSessionTest, SeekMovesTheMusicAndASavedProjectReplacesTheShownOne) {
  EXPECT_NE(session_.PlayerErr().find("ZEP: ZEP_DEBUG_MODE=TRUE"), std::string::npos);
  session_.Command("seek 15");
  ASSERT_TRUE(WaitForColour(kGreen)) << session_.Report();
  // The player reports where its music is: it went on from the editor's position.
  ASSERT_TRUE(testing::WaitUntil([&] { return session_.Playhead() >= 15.0; })) << session_.Report();
  EXPECT_LT(session_.Playhead(), 20.0) << session_.Report();

  // One track instead of three: nothing of the green one is left.
  session_.Save(ColourProject({{0, 30, kYellow}}));
  ASSERT_TRUE(WaitForColour(kYellow)) << session_.Report();

  // A broken save is reported with the file's name and where it breaks; the player keeps the
  // project it has, and plays on.
  session_.Overwrite("{\"start\": 0.0, \"end\": 30.0, \"tracks\": [");
  ASSERT_TRUE(testing::WaitUntil([&] {
    return session_.EditorOut().find("not sent; the player keeps the last good project") != std::string::npos;
  })) << session_.Report();
  const std::string error = session_.EditorErr();
  EXPECT_NE(error.find(session_.project().string() + ": "), std::string::npos) << error;
  EXPECT_NE(error.find("parse error at line 1"), std::string::npos) << error;
  const size_t reports = session_.PlayheadReports();
  ASSERT_TRUE(testing::WaitUntil([&] { return session_.PlayheadReports() >= reports + 10; }))
      << session_.Report();
  EXPECT_TRUE(session_.Shows(kYellow)) << session_.Report();
  // A mistake in the project itself names where it is.
  session_.Save(
      R"({"start": 0, "end": 30, "tracks": [{"start": 0, "length": 30, "clips": [{"family": 7}]}]})");
  ASSERT_TRUE(testing::WaitUntil([&] {
    return session_.EditorErr().find("tracks[0].clips[0]") != std::string::npos;
  })) << session_.Report();

  // The next good save still arrives.
  session_.Save(ColourProject({{0, 30, kCyan}}));
  ASSERT_TRUE(WaitForColour(kCyan)) << session_.Report();
  EndPlayer();
}

TEST_F(LiveSessionTest, PauseHoldsThePlayheadAndALostEditorLeavesThePlayerPlaying) {
  // Colours that change every second.
  std::vector<testing::ColourSegment> segments;
  for (int second = 0; second < 30; ++second)
    segments.push_back({double(second), double(second + 1), second % 2 ? kBlue : kGreen});
  session_.Save(ColourProject(segments));
  ASSERT_TRUE(testing::WaitUntil([&] { return session_.Shows(kGreen) || session_.Shows(kBlue); }))
      << session_.Report();
  session_.Command("pause");
  session_.Command("seek 5.5");
  ASSERT_TRUE(WaitForColour(kBlue)) << session_.Report();
  // Held: two seconds of music would have shown green twice over.
  const size_t reports = session_.PlayheadReports();
  ASSERT_TRUE(testing::WaitUntil([&] { return session_.PlayheadReports() >= reports + 4; }))
      << session_.Report();
  // Never the next second's green. Under heavy load a look now and then finds the window between
  // pictures (black), so most looks, not all, must find the held blue.
  int blue = 0;
  for (int look = 0; look < 20; ++look) {
    EXPECT_FALSE(session_.Shows(kGreen)) << look << "\n" << session_.Report();
    if (session_.Shows(kBlue)) ++blue;
    usleep(100000);
  }
  EXPECT_GE(blue, 16) << session_.Report();
  // The held unit (5.52 s), or one the music reaches before the frame loop sends it back there.
  EXPECT_NEAR(session_.Playhead(), 5.52, 0.15) << session_.Report();

  // The editor dies holding the playhead: the player plays on by itself.
  session_.editor.Signal(SIGKILL);
  EXPECT_EQ(session_.editor.Wait(), 1000 + SIGKILL);
  EXPECT_TRUE(WaitForColour(kGreen)) << session_.Report();
  EXPECT_TRUE(WaitForColour(kBlue)) << session_.Report();
  EndPlayer();
}

}  // namespace
}  // namespace glozmu
