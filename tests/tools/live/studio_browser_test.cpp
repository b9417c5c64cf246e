// The studio page in a real browser against the real server and a real player: headless chromium
// driven by tests/tools/live/studio_page.py (python3-selenium, chromedriver), step by step, while
// this test reads the player's picture and playhead between the steps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/live_session.h"
#include "support/requirements.h"
#include "support/tiny_production.h"
#include "support/x_windows.h"

namespace glozmu {
namespace {

using namespace std::chrono_literals;
using testing::Rgb;

// Green for ten seconds, then red whose level is a line through two keys (1 and 1).
const char kShow[] = R"({"start": 0.0, "end": 30.0, "name": "studio", "tracks": [
 {"start": 0, "length": 9.983333, "layer": 1, "clips": [{"family": "GL", "command": "FULLSCREENPOLY", "params": [
  {"name": "R", "value": 0}, {"name": "G", "value": 1}, {"name": "B", "value": 0}, {"name": "A", "value": 1}]}]},
 {"start": 10, "length": 19.983333, "layer": 1, "clips": [{"family": "GL", "command": "FULLSCREENPOLY", "params": [
  {"name": "R", "kind": "linear", "keys": [[0, 1], [1, 1]]}, {"name": "G", "value": 0}, {"name": "B", "value": 0},
  {"name": "A", "value": 1}]}]}]})";

bool BrowserInstalled() {
  return std::filesystem::exists("/usr/bin/chromium") && std::filesystem::exists("/usr/bin/chromedriver") &&
         std::system("/usr/bin/python3 -c 'import selenium' 2>/dev/null") == 0;
}

TEST(StudioPage, ScrubsAndLoopsThePlayerAndItsCurveEditsChangeTheShowAndUndo) {
  GLOZMU_REQUIRE_DISPLAY();
  GLOZMU_REQUIRE(BrowserInstalled(), "chromium, chromium-driver and python3-selenium");
  testing::TempDir production, scratch;
  ASSERT_TRUE(testing::WriteTinyProduction(production, 30));
  testing::LiveSession session;
  std::string why;
  ASSERT_TRUE(session.Start(production.path(), kShow, why, "--web 0")) << why;
  int port = 0;
  ASSERT_EQ(std::sscanf(session.EditorOut().c_str(), "studio: http://127.0.0.1:%d/", &port), 1)
      << "the studio's address is the first line\n"
      << session.Report();
  ASSERT_TRUE(testing::WaitUntil([&] { return session.Shows(Rgb{0, 255, 0}); }, 60s)) << session.Report();

  // The page's steps, each waiting for "go" on a pipe once it printed "ready STEP".
  const auto pipe = scratch.path() / "steps";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int steps = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(steps, 0);
  const auto out = scratch.path() / "page.out";
  testing::ChildProcess page(
      "/usr/bin/python3 " GLOZMU_SOURCE_DIR "/tests/tools/live/studio_page.py http://127.0.0.1:" +
      std::to_string(port) + "/ " + session.project().string() + " " + scratch.path().string() + " < " +
      pipe.string() + " > " + out.string() + " 2>&1");
  const auto report = [&] { return testing::ReadFileBytes(out) + "\n" + session.Report(); };
  const auto reach = [&](const std::string& step) {
    return testing::WaitUntil(
               [&] {
                 return testing::ReadFileBytes(out).find("ready " + step) != std::string::npos ||
                        !page.Running();
               },
               120s) &&
           testing::ReadFileBytes(out).find("ready " + step) != std::string::npos;
  };
  const auto go = [&] { ASSERT_EQ(write(steps, "go\n", 3), 3); };

  // A click on the ruler at 20 s moved the player there; 20 to 23 s dragged in the loop strip
  // brings it back to 20 s when it passes 23 s.
  ASSERT_TRUE(reach("looped")) << report();
  EXPECT_TRUE(testing::WaitUntil([&] { return session.Playhead() >= 22.5; })) << report();
  EXPECT_TRUE(testing::WaitUntil([&] { return session.Playhead() >= 19.9 && session.Playhead() < 21; }))
      << report();
  go();

  // The loop ended, the player went back to 20 s, and the page paused it there.
  ASSERT_TRUE(reach("seeked")) << report();
  EXPECT_TRUE(testing::WaitUntil([&] { return session.Playhead() >= 19.9 && session.Playhead() < 22; }))
      << report();
  ASSERT_TRUE(testing::WaitUntil([&] { return session.Shows(Rgb{255, 0, 0}); })) << report();
  go();

  // The last key dragged to 0: halfway along the track the red is about half.
  ASSERT_TRUE(reach("dragged")) << report();
  EXPECT_TRUE(testing::WaitUntil([&] {
    const std::optional<Rgb> shown = session.ShownColour();
    return shown && shown->r > 90 && shown->r < 170 && shown->g == 0;
  })) << report();
  go();

  ASSERT_TRUE(reach("undone")) << report();
  EXPECT_TRUE(testing::WaitUntil([&] { return session.Shows(Rgb{255, 0, 0}); })) << report();
  go();

  ASSERT_TRUE(reach("refused")) << report();
  go();
  EXPECT_EQ(page.Wait(), 0) << report();
  EXPECT_TRUE(session.Shows(Rgb{255, 0, 0})) << report();
  close(steps);
}

// Also, through the real server, a foreign Host or Origin is refused.
TEST(StudioPage, ShowsTheSampleProductionOverItsMusicAndFollowsAHandEdit) {
  GLOZMU_REQUIRE(BrowserInstalled(), "chromium, chromium-driver and python3-selenium");
  testing::TempDir work;
  // A copy: the page's test writes the project.
  std::filesystem::copy_file(GLOZMU_SOURCE_DIR "/demo/project.json", work.path() / "project.json");
  const auto out = work.path() / "editor.out";
  testing::ChildProcess editor(testing::BuiltProgram("glozmu-live") +
                               " --web 0 --port 0 --music " GLOZMU_BINARY_DIR "/demo/halcyra.mp3 " +
                               (work.path() / "project.json").string() + " < /dev/null > " + out.string() +
                               " 2>&1");
  int port = 0;
  ASSERT_TRUE(testing::WaitUntil([&] {
    return std::sscanf(testing::ReadFileBytes(out).c_str(), "studio: http://127.0.0.1:%d/", &port) == 1;
  })) << testing::ReadFileBytes(out);
  const auto page = work.path() / "page.out";
  const int status =
      testing::RunWithDeadline("/usr/bin/python3 " GLOZMU_SOURCE_DIR
                               "/tests/tools/live/studio_page.py "
                               "http://127.0.0.1:" +
                               std::to_string(port) + "/ " + (work.path() / "project.json").string() + " " +
                               work.path().string() + " sample > " + page.string() + " 2>&1");
  EXPECT_EQ(status, 0) << testing::ReadFileBytes(page) << testing::ReadFileBytes(out);
  editor.Signal(SIGTERM);
  EXPECT_EQ(editor.Wait(), 0) << testing::ReadFileBytes(out);
}

}  // namespace
}  // namespace glozmu
