// The fixture shows (tests/fixtures/gl-show, sprite-show, scene-show) played by the real player:
// each project is built from its JSON description by glozmu-sqp, meshes by glozmu-mesh and the
// soundtrack is a real MP3, all made here. Frames come from --capture as raw RGB, top row first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "support/child_process.h"
#include "support/music_fixture.h"
#include "support/requirements.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";
const std::string kProjectTool = std::string(GLOZMU_BINARY_DIR) + "/glozmu-sqp";
const std::string kMeshTool = std::string(GLOZMU_BINARY_DIR) + "/glozmu-mesh";
const std::filesystem::path kFixtures = std::filesystem::path(GLOZMU_SOURCE_DIR) / "tests/fixtures";

struct Rgb {
  int r, g, b;
};

// Captured frames of one size; frame numbers as the player draws them.
struct Frames {
  std::string bytes;
  int width = 0, height = 0, first = 0;

  // (x, y) with y counted from the bottom, as OpenGL does.
  Rgb At(int frame, int x, int y) const {
    const size_t offset = (size_t(frame - first) * width * height + size_t(height - 1 - y) * width + x) * 3;
    if (offset + 3 > bytes.size()) return {-1, -1, -1};
    return {uint8_t(bytes[offset]), uint8_t(bytes[offset + 1]), uint8_t(bytes[offset + 2])};
  }
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int frame, int x, int y) {
  if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << frame << " at (" << x << ", " << y << "): got " << got.r << "," << got.g << ","
         << got.b << " want " << want.r << "," << want.g << "," << want.b;
}

class ShowTest : public ::testing::Test {
 protected:
  // The fixture's script and project, built here.
  void Build(const std::string& name) {
    const std::filesystem::path fixture = kFixtures / name;
    std::filesystem::create_directories(show_.path() / "scr");
    std::filesystem::copy_file(fixture / "scr/script_quince.ini", show_.path() / "scr/script_quince.ini");
    ASSERT_EQ(testing::RunCommand(kProjectTool + " build " + (fixture / "show.json").string() + " " +
                                  (show_.path() / "scr/script.sqp").string()),
              0);
    // Three seconds of show, a little more of music.
    show_.Write("halcyra.mp3", testing::EncodeMp3(testing::SineWave(330, 0.4, int(3.5 * 44100))));
    show_.Write("sarvinto#22.mod", testing::TinyModule());
  }

  int Play(const std::string& options, std::string* err, const std::string& out = "/dev/null") {
    const std::string errFile = (scratch_.path() / "stderr").string();
    const int status =
        testing::RunWithDeadline("env GLOZMU_MESSAGES=stderr:no " + kPlayer + " --data " +
                                 show_.path().string() + " " + options + " > " + out + " 2> " + errFile);
    *err = testing::ReadFileBytes(errFile);
    return status;
  }

  Frames Capture(int width, int height, int first, int last) {
    const std::string raw = (scratch_.path() / "frames.rgb").string();
    std::string err;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_EQ(Play("--window " + size + " --capture - --frames " + std::to_string(first) + ":" +
                       std::to_string(last),
                   &err, raw),
              0)
        << err;
    return {testing::ReadFileBytes(raw), width, height, first};
  }

  testing::TempDir show_;
  testing::TempDir scratch_;
};

class GlShowTest : public ShowTest {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    Build("gl-show");
  }
};

class SpriteShowTest : public ShowTest {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    Build("sprite-show");
  }
};

class SceneShowTest : public ShowTest {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    Build("scene-show");
    std::filesystem::create_directories(show_.path() / "scenes");
    ASSERT_EQ(testing::RunCommand(kMeshTool + " convert --tracks " +
                                  (kFixtures / "scene-show/scenes/show_tracks.json").string() +
                                  " --primitive cube " + (show_.path() / "scenes/show.3ds").string()),
              0);
  }
};

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kMagenta{255, 0, 255}, kDarkBlue{0, 0, 128};

TEST_F(GlShowTest, CapturedFramesShowWhatTheClipsDraw) {
  // 200 x 150: the picture is rows 30..119, the bars below and above it.
  const Frames frames = Capture(200, 150, 1, 180);
  ASSERT_EQ(frames.bytes.size(), size_t(180) * 200 * 150 * 3);
  const struct {
    int firstFrame, lastFrame, x, y;
    Rgb want;
  } checks[] = {
      // Full-screen colour in the middle 60 %, black bars.
      {1, 29, 100, 75, kRed},
      {1, 29, 100, 10, kBlack},
      {1, 29, 100, 140, kBlack},
      {1, 29, 100, 30, kRed},
      {1, 29, 100, 119, kRed},
      // Sub-viewport (50, 38, 100, 75) over a blue picture.
      {30, 59, 100, 75, kGreen},
      {30, 59, 49, 75, kBlue},
      {30, 59, 50, 75, kGreen},
      {30, 59, 149, 75, kGreen},
      {30, 59, 150, 75, kBlue},
      {30, 59, 100, 37, kBlue},
      {30, 59, 100, 38, kGreen},
      // Two tracks on one layer, in project order: (0.5, 0, 0) + (0, 0.25, 0), then times 0.5.
      {60, 89, 100, 75, {64, 32, 0}},
      {60, 89, 100, 10, kBlack},
      // A stencil mask in the middle box keeps the yellow out of it.
      {90, 119, 100, 75, kBlack},
      {90, 119, 20, 75, kYellow},
      {90, 119, 180, 100, kYellow},
      // The grab renders layer 64 into the lower-left 64 x 64 once, on its first frame.
      {120, 120, 20, 45, kMagenta},
      {120, 120, 100, 75, kDarkBlue},
      {121, 180, 20, 45, kDarkBlue},
      {121, 180, 100, 75, kDarkBlue},
  };
  for (const auto& check : checks)
    for (int frame = check.firstFrame; frame <= check.lastFrame; ++frame)
      EXPECT_TRUE(Near(frames.At(frame, check.x, check.y), check.want, frame, check.x, check.y));
  // Layer 64 draws only inside the grab's range.
  for (int frame = 1; frame <= 180; ++frame) {
    if (frame == 120) continue;
    for (int y = 30; y < 120; y += 7)
      for (int x = 0; x < 200; x += 9) {
        const Rgb pixel = frames.At(frame, x, y);
        ASSERT_FALSE(pixel.r > 200 && pixel.g < 50 && pixel.b > 200)
            << "frame " << frame << " " << x << "," << y;
      }
  }
}

TEST_F(GlShowTest, ViewportOfAQuarterOnEightHundredBySixHundred) {
  // (-0.25, -0.25, -0.5, -0.5) of 800 x 600 is the viewport (200, 150, 400, 300).
  const Frames frames = Capture(800, 600, 45, 45);
  const struct {
    int x, y;
    Rgb want;
  } checks[] = {{199, 300, kBlue},  {200, 300, kGreen}, {599, 300, kGreen}, {600, 300, kBlue},
                {400, 149, kBlue},  {400, 150, kGreen}, {400, 449, kGreen}, {400, 450, kBlue},
                {400, 100, kBlack}, {400, 500, kBlack}};
  for (const auto& check : checks)
    EXPECT_TRUE(Near(frames.At(45, check.x, check.y), check.want, 45, check.x, check.y));
}

TEST_F(GlShowTest, CaptureStopsWhereTheMusicEnds) {
  // Two seconds of music (frames up to 120) under three seconds of show.
  show_.Write("halcyra.mp3", testing::EncodeMp3(testing::SineWave(330, 0.4, 2 * 44100)));
  const std::string raw = (scratch_.path() / "frames.rgb").string();
  std::string err;
  EXPECT_EQ(Play("--window 64x48 --capture - --frames 100:170", &err, raw), 0) << err;
  EXPECT_EQ(testing::ReadFileBytes(raw).size(), 21u * 64 * 48 * 3) << err;
  EXPECT_NE(err.find("capture stops at frame 120"), std::string::npos) << err;
  EXPECT_EQ(err.find("Couldn't get time synced"), std::string::npos) << err;
}

TEST_F(GlShowTest, PlaysInRealTimeToTheEnd) {
  // Loading screen, then three seconds of show on the silent output's clock.
  std::string err;
  EXPECT_EQ(Play("--no-launcher --window 320x240 --sound none --stats", &err), 0) << err;
  long long drawn = 0, skipped = 0;
  const size_t at = err.rfind("glozmu: ", err.find(" frames drawn"));
  ASSERT_NE(at, std::string::npos) << err;
  ASSERT_EQ(std::sscanf(err.c_str() + at, "glozmu: %lld frames drawn, %lld skipped", &drawn, &skipped), 2)
      << err;
  // Every frame of the show from 1 to 180 came, drawn or skipped; none twice.
  // How many are drawn depends on how busy the machine is (bench/frame_pacing measures it); that the
  // show draws at all does not.
  EXPECT_EQ(drawn + skipped, 180) << err;
  EXPECT_GT(drawn, 0) << err;
  // The stretches (a second each: the project has no markers) share out the same frames.
  long long stretchDrawn = 0, stretchSkipped = 0, stretches = 0;
  for (size_t line = err.find("glozmu: frames "); line != std::string::npos;
       line = err.find("glozmu: frames ", line + 1)) {
    long long first = 0, last = 0, d = 0, s = 0;
    ASSERT_EQ(
        std::sscanf(err.c_str() + line, "glozmu: frames %lld-%lld (%*f-%*f s): %lld drawn, %lld skipped",
                    &first, &last, &d, &s),
        4)
        << err;
    EXPECT_EQ(first / 60, last / 60) << err;
    stretchDrawn += d;
    stretchSkipped += s;
    ++stretches;
  }
  EXPECT_EQ(stretches, 4) << err;  // frames 1-59, 60-119, 120-179 and 180
  EXPECT_EQ(stretchDrawn, drawn) << err;
  EXPECT_EQ(stretchSkipped, skipped) << err;
}

TEST_F(SpriteShowTest, SpriteFollowsItsKeyCurveOverTheWarpedPlane) {
  // 200 x 150: the 1.3333 x 1 space covers the window (150 pixels a unit); the letterbox shows
  // rows 30..119 of it.
  const Frames frames = Capture(200, 150, 1, 60);
  ASSERT_EQ(frames.bytes.size(), size_t(60) * 200 * 150 * 3);
  // The box's X runs linearly from 0.2 at local frame 0 to 0.8 at frame 61 and the clip scales
  // it by 1.3333, so its centre is at X * 200 pixels; it is 0.2 (30 pixels) square around y = 0.62.
  for (const int frame : {10, 50}) {
    const double centre = (0.2 + 0.6 * frame / 61.0) * 200;
    int left = -1, right = -1, bottom = -1, top = -1;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        const Rgb pixel = frames.At(frame, x, y);
        if (pixel.r < 250 || pixel.g < 250 || pixel.b < 250) continue;
        if (left < 0 || x < left) left = x;
        if (bottom < 0) bottom = y;
        right = std::max(right, x);
        top = y;
      }
    ASSERT_GE(left, 0) << "frame " << frame;
    EXPECT_NEAR((left + right + 1) / 2.0, centre, 1.0) << "frame " << frame;
    EXPECT_NEAR(right - left + 1, 30, 1) << "frame " << frame;
    EXPECT_NEAR((bottom + top + 1) / 2.0, 93, 1.0) << "frame " << frame;
    EXPECT_NEAR(top - bottom + 1, 30, 1) << "frame " << frame;
  }
  // The plane fills the lower half of the space through its canvas texture and is warped once a
  // frame; each warp of this uniform plane takes 2 off its blue.
  for (const int frame : {10, 50})
    for (const auto& [x, y] : {std::pair{100, 52}, {20, 31}, {180, 66}}) {
      const Rgb pixel = frames.At(frame, x, y);
      EXPECT_TRUE(pixel.r == 0 && pixel.g == 0 && pixel.b == 255 - 2 * frame)
          << "frame " << frame << " at (" << x << ", " << y << "): " << pixel.r << "," << pixel.g << ","
          << pixel.b;
    }
  EXPECT_TRUE(Near(frames.At(50, 100, 76), kBlack, 50, 100, 76));
  EXPECT_TRUE(Near(frames.At(50, 100, 115), kBlack, 50, 100, 115));
}

using Vec = std::array<double, 3>;

Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(const Vec& v) {
  const double n = std::sqrt(Dot(v, v));
  return {v[0] / n, v[1] / n, v[2] / n};
}

// Window position of a scene point seen from `eye` towards `target` with z up, through the
// show's projection (45 degrees, aspect 1.3333, near 1, far 50) on a width x height window.
std::array<double, 2> ProjectFromEye(const Vec& p, const Vec& eye, const Vec& target, int width, int height) {
  const Vec f = Unit(Minus(target, eye));
  const Vec s = Unit(Cross(f, {0, 0, 1}));
  const Vec u = Cross(s, f);
  const Vec d = Minus(p, eye);
  const double x = Dot(s, d), y = Dot(u, d), depth = Dot(f, d);
  const double cot = 1 / std::tan(22.5 * 3.14159265358979323846 / 180);
  return {(x * cot / 1.3333 / depth + 1) / 2 * width, (y * cot / depth + 1) / 2 * height};
}

TEST_F(SceneShowTest, KeyframedCubeIsWhereItsTrackAndTheCameraPutIt) {
  // The keys of scenes/show_tracks.json at frames 60 and 120 (local time is the show's frame):
  // the cube's centre and the camera's eye; the target stays at the origin. The cube's quarter
  // turns leave its box where it is.
  const struct {
    int frame;
    Vec centre, eye;
  } keys[] = {{60, {0, 0, 1}, {-2, -11, 3}}, {120, {3, 0, -0.5}, {1, -12, 1}}};
  const int width = 320, height = 240;
  const Frames frames = Capture(width, height, 60, 120);
  ASSERT_EQ(frames.bytes.size(), size_t(61) * width * height * 3);
  for (const auto& key : keys) {
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec p{key.centre[0] + (corner & 1 ? 1 : -1), key.centre[1] + (corner & 2 ? 1 : -1),
                  key.centre[2] + (corner & 4 ? 1 : -1)};
      const std::array<double, 2> w = ProjectFromEye(p, key.eye, {0, 0, 0}, width, height);
      left = std::min(left, w[0]), right = std::max(right, w[0]);
      bottom = std::min(bottom, w[1]), top = std::max(top, w[1]);
    }
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (frames.At(key.frame, x, y).r < 128) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    ASSERT_GE(maxX, 0) << "frame " << key.frame;
    EXPECT_NEAR(minX, left, 1.5) << "frame " << key.frame;
    EXPECT_NEAR(maxX + 1, right, 1.5) << "frame " << key.frame;
    EXPECT_NEAR(minY, bottom, 1.5) << "frame " << key.frame;
    EXPECT_NEAR(maxY + 1, top, 1.5) << "frame " << key.frame;
    // White and unlit: a replacing texture.
    const Rgb centre = frames.At(key.frame, int((left + right) / 2), int((bottom + top) / 2));
    EXPECT_TRUE(Near(centre, {255, 255, 255}, key.frame, int((left + right) / 2), int((bottom + top) / 2)));
  }
  // In between, the cube moves: its picture differs from one key to the next.
  EXPECT_NE(frames.bytes.substr(0, size_t(width) * height * 3),
            frames.bytes.substr(size_t(60) * width * height * 3, size_t(width) * height * 3));
}

}  // namespace
}  // namespace glozmu
