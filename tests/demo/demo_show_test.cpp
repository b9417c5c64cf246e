// The sample production as the build leaves it in the build folder, played by the real player:
// once to its end on the music clock, and captured in each of its parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "support/child_process.h"
#include "support/requirements.h"
#include "support/temp_dir.h"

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

TEST_F(DemoShowTest, PlaysToItsEnd) {
  const auto err = dir_.path() / "stderr.txt";
  EXPECT_EQ(testing::RunWithDeadline(kPlayer + " --no-launcher --sound none --stats --data '" + kDemo +
                                     "' 2> '" + err.string() + "'"),
            0);
  // The statistics come at the end of the show.
  EXPECT_NE(testing::ReadFileBytes(err).find("frames drawn"), std::string::npos)
      << testing::ReadFileBytes(err);
}

// A few frames of each part: none of them black, and the parts unlike one another.
TEST_F(DemoShowTest, EveryPartDraws) {
  const struct {
    int first, last;
  } parts[] = {{150, 151},   {500, 501},   {1100, 1101}, {1600, 1601}, {1800, 1801},
               {2000, 2001}, {2250, 2251}, {4500, 4501}, {5000, 5001}};
  std::set<std::string> pictures;
  for (const auto& part : parts) {
    SCOPED_TRACE(part.first);
    const auto raw = dir_.path() / "frames.rgb";
    ASSERT_EQ(testing::RunWithDeadline(kPlayer + " --no-launcher --data '" + kDemo +
                                       "' --capture - --frames " + std::to_string(part.first) + ":" +
                                       std::to_string(part.last) + " > '" + raw.string() + "'"),
              0);
    const std::string bytes = testing::ReadFileBytes(raw);
    const size_t frameBytes = size_t(kWidth) * kHeight * 3;
    ASSERT_EQ(bytes.size(), frameBytes * (part.last - part.first + 1));
    for (size_t frame = 0; frame * frameBytes < bytes.size(); ++frame) {
      const std::string picture = bytes.substr(frame * frameBytes, frameBytes);
      size_t lit = 0;
      for (size_t i = 0; i < picture.size(); i += 3)
        if (uint8_t(picture[i]) + uint8_t(picture[i + 1]) + uint8_t(picture[i + 2]) > 24) ++lit;
      EXPECT_GT(lit, size_t(kWidth) * kHeight / 2) << "frame " << part.first + frame;
      pictures.insert(picture);
    }
  }
  EXPECT_GE(pictures.size(), std::size(parts) * 2 - 2);
}

}  // namespace
}  // namespace glozmu
