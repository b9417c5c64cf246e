// The sample production as the build leaves it in the build folder, played by the real player:
// its last stretch to the end on the music clock, and captured in each of its parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/player_stats.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/video_probe.h"

namespace glozmu {
namespace {

const std::string kPlayer = "env GLOZMU_MESSAGES=stderr:no " GLOZMU_BINARY_DIR "/glozmu";
const std::string kDemo = GLOZMU_BINARY_DIR "/demo";
constexpr int kWidth = 800, kHeight = 600;  // the window without a launcher

class DemoShowTest : public ::testing::Test {
 protected:
  void SetUp() override { GLOZMU_REQUIRE_DISPLAY(); }
  testing::TempDir dir_;
};

// The show's last stretch in real time, from a start time on the command line (the plain argument):
// each of its frames is drawn or skipped, and the show ends by itself. The whole show is played by
// bench/whole_show.cpp.
TEST_F(DemoShowTest, PlaysFromItsStartTimeToItsEnd) {
  constexpr int kStartSeconds = 96;  // the last cuts, then the end
  const testing::PlayerRun run = testing::PlayForStats(kDemo, std::to_string(kStartSeconds));
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.hasStats) << run.errors;
  // Frames after the start frame up to the one drawn last; those after it up to the end are neither
  // drawn nor skipped, as the show ends on the first clock read past its end: a slow frame's worth.
  const long long stretch = std::llround(testing::SampleShowEndSeconds() * 60) - kStartSeconds * 60;
  constexpr long long kSlowFrame = 30;
  EXPECT_LE(run.stats.drawn + run.stats.skipped, stretch) << run.errors;
  EXPECT_GE(run.stats.drawn + run.stats.skipped, stretch - kSlowFrame) << run.errors;
  EXPECT_GT(run.stats.drawn, 0);
}

// Frames first ... last of the show, each kWidth x kHeight RGB bytes.
std::vector<std::string> Capture(const testing::TempDir& dir, int first, int last) {
  const auto raw = dir.path() / "frames.rgb";
  EXPECT_EQ(testing::RunWithDeadline(kPlayer + " --no-launcher --data '" + kDemo + "' --capture - --frames " +
                                     std::to_string(first) + ":" + std::to_string(last) + " > '" +
                                     raw.string() + "'"),
            0);
  const std::string bytes = testing::ReadFileBytes(raw);
  const size_t frameBytes = size_t(kWidth) * kHeight * 3;
  EXPECT_EQ(bytes.size(), frameBytes * size_t(last - first + 1));
  std::vector<std::string> frames;
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
    frames.push_back(bytes.substr(at, frameBytes));
  return frames;
}

// The share of pixels whose colour differs by more than a rounding step between two pictures.
double ChangedShare(const std::string& a, const std::string& b) {
  size_t changed = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) d += std::abs(int(uint8_t(a[i + c])) - int(uint8_t(b[i + c])));
    if (d > 6) ++changed;
  }
  return double(changed) / (double(kWidth) * kHeight);
}

// A few frames of each part: none of them black, the parts unlike one another, and no frame of the
// 3D parts (from 64 s) like any of the 2D ones before it.
TEST_F(DemoShowTest, EveryPartDraws) {
  const struct {
    int first, last;
  } parts[] = {{150, 151},   {500, 501},   {1100, 1101}, {1600, 1601}, {1800, 1801}, {2000, 2001},
               {2250, 2251}, {2460, 2461}, {2820, 2821}, {2940, 2941}, {3180, 3181}, {4500, 4501},
               {5000, 5001}, {5400, 5401}, {6000, 6001}};  // 90 s: the room, 100 s: the flight
  constexpr int kFirst3d = 64 * 60;
  std::set<std::string> pictures;
  std::vector<std::string> flat, deep;
  for (const auto& part : parts) {
    SCOPED_TRACE(part.first);
    const std::vector<std::string> frames = Capture(dir_, part.first, part.last);
    ASSERT_EQ(frames.size(), size_t(part.last - part.first + 1));
    for (size_t frame = 0; frame < frames.size(); ++frame) {
      const std::string& picture = frames[frame];
      size_t lit = 0;
      for (size_t i = 0; i < picture.size(); i += 3)
        if (uint8_t(picture[i]) + uint8_t(picture[i + 1]) + uint8_t(picture[i + 2]) > 24) ++lit;
      EXPECT_GT(lit, size_t(kWidth) * kHeight / 2) << "frame " << part.first + frame;
      pictures.insert(picture);
      (part.first < kFirst3d ? flat : deep).push_back(picture);
    }
  }
  EXPECT_GE(pictures.size(), std::size(parts) * 2 - 2);
  for (size_t d = 0; d < deep.size(); ++d)
    for (size_t f = 0; f < flat.size(); ++f) EXPECT_GT(ChangedShare(deep[d], flat[f]), 0.25) << d << " " << f;
}

// Moving parts move: frames a few apart differ over a fair share of the picture, in the 2D part (the
// plane and its lights, the waves, the shattering) and in the 3D ones (the flight, the room, the hills).
TEST_F(DemoShowTest, MovingPartsChangeBetweenNearbyFrames) {
  const struct {
    int first, last;
    double share;  // at least this share of the pixels changes
  } pairs[] = {{2460, 2466, 0.05}, {2960, 2964, 0.05}, {3300, 3306, 0.05}, {4100, 4106, 0.02},
               {4900, 4904, 0.02}, {5400, 5406, 0.02}, {6000, 6006, 0.02}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.first);
    const std::vector<std::string> frames = Capture(dir_, pair.first, pair.last);
    ASSERT_EQ(frames.size(), size_t(pair.last - pair.first + 1));
    EXPECT_GT(ChangedShare(frames.front(), frames.back()), pair.share);
  }
}

// Where no display opens, the play script says so in its first line and renders the show with its
// soundtrack on a virtual X server to a video instead of ending with a launcher error: here a
// second of it (the whole show is the default).
TEST_F(DemoShowTest, PlayWithoutDisplayRendersAVideo) {
  GLOZMU_REQUIRE(testing::RunCommand("ffprobe -version > /dev/null 2>&1") == 0, "ffprobe");
  for (const char* display : {"env -u DISPLAY", "env DISPLAY=:97"}) {
    SCOPED_TRACE(display);
    const auto video = dir_.path() / "halcyra.mp4", log = dir_.path() / "play.txt";
    std::filesystem::remove(video);
    ASSERT_EQ(testing::RunWithDeadline(
                  std::string(display) + " GLOZMU_PREVIEW_FRAMES=1100:1159 GLOZMU_PREVIEW_VIDEO='" +
                  video.string() + "' " GLOZMU_SOURCE_DIR "/scripts/play " GLOZMU_BINARY_DIR " > '" +
                  log.string() + "' 2>&1"),
              0);
    const std::string said = testing::ReadFileBytes(log);
    EXPECT_EQ(said.rfind("play: no display here", 0), 0u) << said;
    EXPECT_NE(said.find("play: " + video.string() + " holds frames 1100:1159, 0:01.0 long"),
              std::string::npos)
        << said;
    std::map<std::string, std::string> picture = testing::ProbeStream(video, "v:0");
    std::map<std::string, std::string> sound = testing::ProbeStream(video, "a:0");
    EXPECT_EQ(picture["nb_read_frames"], "60") << said;
    EXPECT_NEAR(std::atof(picture["duration"].c_str()), 1.0, 1.0 / 60);
    EXPECT_NEAR(std::atof(sound["duration"].c_str()), 1.0, 1.0 / 60);
  }
}

}  // namespace
}  // namespace glozmu
