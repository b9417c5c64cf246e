// Authoring with the real player, its zep_live.so and the editor stand-in glozmu-live: the player
// in debug mode under the X display, the editor fed commands through a pipe, the picture read
// from the player's window and the playhead from what the editor prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"
// After Xlib: the image helpers.
#include <X11/Xutil.h>

namespace glozmu {
namespace {

using namespace std::chrono_literals;

constexpr char kShowWindow[] = "glOZMU";

struct Rgb {
  int r = -1, g = -1, b = -1;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kCyan{0, 255, 255};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The middle of the player's 320 × 240 debug window, as the screen shows it.
std::optional<Rgb> ShownColour() {
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<Rgb> colour;
  if (const Window window = testing::FindWindowNamed(display, DefaultRootWindow(display), kShowWindow)) {
    if (XImage* image = XGetImage(display, window, 160, 120, 1, 1, AllPlanes, ZPixmap)) {
      const unsigned long pixel = XGetPixel(image, 0, 0);
      colour = Rgb{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return colour;
}

bool Shows(const Rgb& want) { return ShownColour() == want; }

// A project of full-picture colours, one track each: {from, to, "r, g, b"} in seconds.
struct Segment {
  double from, to;
  const char* rgb;
};
std::string SegmentProject(const std::vector<Segment>& segments) {
  std::string tracks;
  for (const Segment& s : segments) {
    int r = 0, g = 0, b = 0;
    std::sscanf(s.rgb, "%d, %d, %d", &r, &g, &b);
    char track[512];
    std::snprintf(track, sizeof track,
                  R"({"start": %.4f, "length": %.6f, "layer": 1, "clips": [{"family": "GL", "command": )"
                  R"("FULLSCREENPOLY", "params": [{"name": "R", "value": %d}, {"name": "G", "value": %d}, )"
                  R"({"name": "B", "value": %d}, {"name": "A", "value": 1}]}]})",
                  s.from, s.to - s.from - 1.0 / 60, r, g, b);
    tracks += (tracks.empty() ? "" : ", ") + std::string(track);
  }
  return R"({"start": 0.0, "end": 30.0, "name": "live", "tracks": [)" + tracks + "]}";
}

class LiveSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    ASSERT_TRUE(testing::WriteTinyProduction(production_, 30));
    project_ = work_.Write("show.json",
                           SegmentProject({{0, 10, "1, 0, 0"}, {10, 20, "0, 1, 0"}, {20, 30, "0, 0, 1"}}));
    const auto fifo = work_.path() / "commands";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Read and write: neither end waits for the other to open.
    commands_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(commands_, 0);
    ASSERT_TRUE(editor_.Start(testing::BuiltProgram("glozmu-live") + " --port 0 " + project_.string() +
                              " < " + fifo.string() + " > " + editorOut_.string() + " 2> " +
                              editorErr_.string()));
    int port = 0;
    ASSERT_TRUE(testing::WaitUntil([&] {
      return std::sscanf(testing::ReadFileBytes(editorOut_).c_str(), "glozmu-live: listening on 127.0.0.1:%d",
                         &port) == 1;
    })) << testing::ReadFileBytes(editorErr_);
    // Debug mode: the question is answered Yes, and the show plays in its small looping window.
    ASSERT_TRUE(player_.Start("GLOZMU_MESSAGES=stderr:yes GLOZMU_LIVE_PORT=" + std::to_string(port) + " " +
                              testing::BuiltProgram("glozmu") + " --data " + production_.path().string() +
                              " --sound none 2> " + playerErr_.string()));
    ASSERT_TRUE(testing::WaitForWindow(nullptr, kShowWindow));
    // The editor's project replaces the production's empty one.
    ASSERT_TRUE(testing::WaitUntil([] { return Shows(kRed); }, 60s)) << Report();
  }

  void TearDown() override {
    if (commands_ >= 0) close(commands_);
  }

  void Command(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(commands_, text.data(), text.size()), ssize_t(text.size()));
  }

  // Saves the project as editors do: a new file renamed over the old one.
  void Save(const std::string& text) {
    const auto fresh = work_.Write("show.json.new", text);
    std::filesystem::rename(fresh, project_);
  }

  // The playhead the editor printed last, in seconds (-1 before the first).
  double Playhead() const {
    const std::string out = testing::ReadFileBytes(editorOut_);
    const size_t at = out.rfind("playhead ");
    double seconds = -1;
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "playhead %lf", &seconds);
    return seconds;
  }

  size_t PlayheadReports() const {
    const std::string out = testing::ReadFileBytes(editorOut_);
    size_t count = 0;
    for (size_t at = 0; (at = out.find("playhead ", at)) != std::string::npos; ++at) ++count;
    return count;
  }

  std::string Report() const {
    const std::optional<Rgb> shown = ShownColour();
    return "shown " +
           (shown ? std::to_string(shown->r) + "," + std::to_string(shown->g) + "," + std::to_string(shown->b)
                  : std::string("nothing")) +
           "\nplayer: " + testing::ReadFileBytes(playerErr_) +
           "\neditor: " + testing::ReadFileBytes(editorErr_) + "\n" +
           testing::ReadFileBytes(editorOut_).substr(0, 2000);
  }

  void EndPlayer() {
    testing::PressKey(nullptr, kShowWindow, XK_Escape);
    EXPECT_EQ(player_.Wait(), 0) << Report();
  }

  testing::TempDir production_, work_;
  std::filesystem::path project_;
  const std::filesystem::path editorOut_ = work_.path() / "editor.out";
  const std::filesystem::path editorErr_ = work_.path() / "editor.err";
  const std::filesystem::path playerErr_ = work_.path() / "player.err";
  int commands_ = -1;
  testing::ChildProcess editor_, player_;
};

TEST_F(LiveSessionTest, SeekMovesTheMusicAndASavedProjectReplacesTheShownOne) {
  EXPECT_NE(testing::ReadFileBytes(playerErr_).find("ZEP: ZEP_DEBUG_MODE=TRUE"), std::string::npos);
  Command("seek 15");
  ASSERT_TRUE(testing::WaitUntil([] { return Shows(kGreen); })) << Report();
  // The player reports where its music is: it went on from the editor's position.
  ASSERT_TRUE(testing::WaitUntil([&] { return Playhead() >= 15.0; })) << Report();
  EXPECT_LT(Playhead(), 20.0) << Report();

  // One track instead of three: nothing of the green one is left.
  Save(SegmentProject({{0, 30, "1, 1, 0"}}));
  ASSERT_TRUE(testing::WaitUntil([] { return Shows(kYellow); })) << Report();

  // A broken save is reported with the file's name and where it breaks; the player keeps the
  // project it has, and plays on.
  Save("{\"start\": 0.0, \"end\": 30.0, \"tracks\": [");
  ASSERT_TRUE(testing::WaitUntil([&] {
    return testing::ReadFileBytes(editorOut_).find("not sent; the player keeps the last good project") !=
           std::string::npos;
  })) << Report();
  const std::string error = testing::ReadFileBytes(editorErr_);
  EXPECT_NE(error.find(project_.string() + ": "), std::string::npos) << error;
  EXPECT_NE(error.find("parse error at line 1"), std::string::npos) << error;
  const size_t reports = PlayheadReports();
  ASSERT_TRUE(testing::WaitUntil([&] { return PlayheadReports() >= reports + 10; })) << Report();
  EXPECT_TRUE(Shows(kYellow)) << Report();
  // A mistake in the project itself names where it is.
  Save(
      R"({"start": 0.0, "end": 30.0, "tracks": [{"start": 0, "length": 30, "layer": 1, "clips": [{"family": 7}]}]})");
  ASSERT_TRUE(testing::WaitUntil([&] {
    return testing::ReadFileBytes(editorErr_).find("tracks[0].clips[0]") != std::string::npos;
  })) << Report();

  // The next good save still arrives.
  Save(SegmentProject({{0, 30, "0, 1, 1"}}));
  ASSERT_TRUE(testing::WaitUntil([] { return Shows(kCyan); })) << Report();
  EndPlayer();
}

TEST_F(LiveSessionTest, PauseHoldsThePlayheadAndALostEditorLeavesThePlayerPlaying) {
  // Colours that change every second.
  std::vector<Segment> segments;
  for (int second = 0; second < 30; ++second)
    segments.push_back({double(second), double(second + 1), second % 2 ? "0, 0, 1" : "0, 1, 0"});
  Save(SegmentProject(segments));
  ASSERT_TRUE(testing::WaitUntil([] { return Shows(kGreen) || Shows(kBlue); })) << Report();
  Command("pause");
  Command("seek 5.5");
  ASSERT_TRUE(testing::WaitUntil([] { return Shows(kBlue); })) << Report();
  // Held: two seconds of music would have shown green twice over.
  const size_t reports = PlayheadReports();
  ASSERT_TRUE(testing::WaitUntil([&] { return PlayheadReports() >= reports + 4; })) << Report();
  for (int look = 0; look < 20; ++look) {
    EXPECT_TRUE(Shows(kBlue)) << look << "\n" << Report();
    usleep(100000);
  }
  EXPECT_NEAR(Playhead(), 5.5, 0.05) << Report();

  // The editor dies holding the playhead: the player plays on by itself.
  editor_.Signal(SIGKILL);
  EXPECT_EQ(editor_.Wait(), 1000 + SIGKILL);
  EXPECT_TRUE(testing::WaitUntil([] { return Shows(kGreen); })) << Report();
  EXPECT_TRUE(testing::WaitUntil([] { return Shows(kBlue); })) << Report();
  EndPlayer();
}

}  // namespace
}  // namespace glozmu
