// --video on the fixture show tests/fixtures/gl-show: the file is read back by ffprobe and ffmpeg,
// as any player would read it, and compared with what --capture draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/music_fixture.h"
#include "support/requirements.h"
#include "support/temp_dir.h"
#include "support/video_probe.h"

namespace glozmu {
namespace {

// Exports part of a small fixture show to a video in a child process and checks the result with
// ffprobe and ffmpeg. SetUp assembles the show in a temporary directory, Play runs the player on
// it, and Decode turns the video into raw bytes that can be indexed by frame or sample. One test
// compares timing, sound and pixels with the player's own capture, the other checks the status and
// message of refused requests. Each Play overwrites err_, so its messages must be read before the
// next run.
const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";
const std::filesystem::path kFixture = std::filesystem::path(GLOZMU_SOURCE_DIR) / "tests/fixtures/gl-show";
constexpr int kWidth = 200, kHeight = 150;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;

class VideoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLOZMU_REQUIRE_DISPLAY();
    GLOZMU_REQUIRE(testing::RunCommand("ffprobe -version > /dev/null 2>&1") == 0, "ffprobe and ffmpeg");
    std::filesystem::create_directories(show_.path() / "scr");
    std::filesystem::copy_file(kFixture / "scr/script_quince.ini", show_.path() / "scr/script_quince.ini");
    ASSERT_EQ(testing::RunCommand(testing::BuiltProgram("glozmu-sqp") + " build " +
                                  (kFixture / "show.json").string() + " " +
                                  (show_.path() / "scr/script.sqp").string()),
              0);
    // A second of silence, then a tone: where the sound starts in the video shows where the
    // soundtrack was cut.
    std::vector<float> music = testing::SineWave(330, 0.5, int(3.5 * 44100));
    // The samples are interleaved stereo, so one second is 2 * 44100 floats.
    std::fill(music.begin(), music.begin() + 2 * 44100, 0.0f);
    show_.Write("halcyra.mp3", testing::EncodeMp3(music));
    show_.Write("sarvinto#22.mod", testing::TinyModule());
  }

  // The options follow the default --window, so a case can give its own: the 201x150 refusal below
  // relies on the later one counting.
  int Play(const std::string& options, const std::string& out = "/dev/null") {
    return testing::RunWithDeadline("env GLOZMU_MESSAGES=stderr:no " + kPlayer + " --data " +
                                    show_.path().string() + " --window " + std::to_string(kWidth) + "x" +
                                    std::to_string(kHeight) + " " + options + " > " + out + " 2> " +
                                    err_.string());
  }

  // `as` must name the output format with -f, because the output file has no extension to tell it.
  // Both decodes write the same file, hence -y.
  std::string Decode(const std::filesystem::path& video, const std::string& as) {
    const auto out = scratch_.path() / "decoded";
    EXPECT_EQ(testing::RunCommand("ffmpeg -v error -i " + video.string() + " " + as + " -y " + out.string()),
              0);
    return testing::ReadFileBytes(out);
  }

  testing::TempDir show_, scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const std::filesystem::path err_ = scratch_.path() / "stderr";
};

TEST_F(VideoExportTest, FramesAndSoundOfTheRangeInSyncAndAsCaptureDrawsThem) {
  // Frames 31 to 150: two seconds from 0.5 s.
  const auto video = scratch_.path() / "show.mp4";
  // Both ends count: 150 - 31 + 1 = 120 frames, two seconds at 60 a second.
  ASSERT_EQ(Play("--video " + video.string() + " --frames 31:150"), 0) << testing::ReadFileBytes(err_);
  std::map<std::string, std::string> picture = testing::ProbeStream(video, "v:0");
  EXPECT_TRUE(picture["codec_name"] == "h264" || picture["codec_name"] == "mpeg4") << picture["codec_name"];
  EXPECT_EQ(picture["nb_read_frames"], "120");
  EXPECT_NEAR(std::atof(picture["duration"].c_str()), 2.0, 1.0 / 60);
  std::map<std::string, std::string> sound = testing::ProbeStream(video, "a:0");
  EXPECT_TRUE(sound["codec_name"] == "aac" || sound["codec_name"] == "mp2") << sound["codec_name"];
  EXPECT_NEAR(std::atof(sound["duration"].c_str()), 2.0, 1.0 / 60);
  EXPECT_NEAR(std::atof(sound["start_time"].c_str()), 0.0, 1.0 / 60);
  // Standard error is a file here: a line per tenth of the frames, each once, instead of the bar.
  const std::string err = testing::ReadFileBytes(err_);
  EXPECT_EQ(err.find('\r'), std::string::npos) << err;
  for (int percent = 10; percent <= 100; percent += 10) {
    // For 30 percent this looks for ": 30 % (36/120".
    const std::string line =
        ": " + std::to_string(percent) + " % (" + std::to_string(percent * 120 / 100) + "/120";
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(err.find(line), err.rfind(line)) << line << "\n" << err;
  }

  // The sound starts at the show's 1.0 s, half a second into the video.
  const std::string pcm = Decode(video, "-f s16le -ac 1 -ar 44100");
  // Mean absolute sample value between two times in seconds. The bytes go through uint8_t so that
  // a negative char cannot spread its sign into the high byte; int16_t then restores the sample's
  // sign. An empty span gives -1, which fails the lower bounds below.
  auto loudness = [&](double from, double to) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = size_t(from * 44100); i < size_t(to * 44100) && 2 * i + 1 < pcm.size(); ++i, ++count)
      sum += std::abs(double(int16_t(uint8_t(pcm[2 * i]) | uint8_t(pcm[2 * i + 1]) << 8)));
    return count ? sum / double(count) : -1.0;
  };
  // The spans keep 20 ms away from the start of the tone at 0.5 s, so slight blurring by the codec
  // does not matter.
  EXPECT_LT(loudness(0.0, 0.48), 100.0);
  EXPECT_GT(loudness(0.52, 1.0), 5000.0);
  EXPECT_GT(loudness(1.5, 1.98), 5000.0);

  // The same frames as --capture draws, within the codec's loss: frames from each part of the
  // show, the grab's single frame 120 among them.
  const std::string captured = [&] {
    const auto raw = scratch_.path() / "captured.rgb";
    // EXPECT, because an ASSERT cannot return from a lambda that yields a string.
    EXPECT_EQ(Play("--capture - --frames 31:150", raw.string()), 0) << testing::ReadFileBytes(err_);
    return testing::ReadFileBytes(raw);
  }();
  const std::string decoded = Decode(video, "-f rawvideo -pix_fmt rgb24");
  // These must stop the test on a mismatch: the loop below indexes both buffers without a bounds
  // check.
  ASSERT_EQ(decoded.size(), 120 * kFrameBytes);
  ASSERT_EQ(captured.size(), 120 * kFrameBytes);
  for (const int frame : {31, 45, 75, 100, 119, 120, 121, 150}) {
    // Both buffers begin at frame 31, so frame 45 starts at 14 * 90000 = 1260000.
    const size_t at = size_t(frame - 31) * kFrameBytes;
    double error = 0;
    for (size_t i = 0; i < kFrameBytes; ++i)
      error += std::abs(int(uint8_t(decoded[at + i])) - int(uint8_t(captured[at + i])));
    EXPECT_LT(error / double(kFrameBytes), 3.0) << "frame " << frame;
  }
}

TEST_F(VideoExportTest, RefusesWhatItCannotWriteWithItsReason) {
  const struct {
    const char* options;
    const char* message;
  } cases[] = {
      {"--window 201x150 --video {}/odd.mp4", "even width and height, not 201x150"},
      {"--video {}/show.nothing", "cannot tell the video format from the name"},
      {"--video {}/missing/show.mp4", "cannot create the file"},
  };
  for (const auto& c : cases) {
    std::string options = c.options;
    // Every case needs a {}: without one, find gives npos and replace throws.
    options.replace(options.find("{}"), 2, scratch_.path().string());
    EXPECT_EQ(Play(options), 1) << c.options;
    EXPECT_NE(testing::ReadFileBytes(err_).find(c.message), std::string::npos)
        << testing::ReadFileBytes(err_);
  }
}

}  // namespace
}  // namespace glozmu
