// glozmu-music run as the build runs it: scores in, MP3s and modules that the sound layer plays.
#include <gtest/gtest.h>

#include <string>

#include "sound/sound.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace glozmu {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::ToolRun;

// 7 beats of 4 steps at 105 beats a minute: 4 s exactly; a pattern of 12 and one of 16 steps.
constexpr char kScore[] = R"(title Test tune   # the module's title
tempo 105
steps 4
voice bass saw volume=0.4 sustain=0.5 release=0.1
voice kick kick volume=0.9 decay=0.25 sustain=0
voice hat noise volume=0.2 decay=0.04 sustain=0 release=0.01 pan=-0.5
voice lead square volume=0.2 pan=0.3
pattern A
kick x . . . x . . . x . . .
hat  . . x . . . x . . . x .
bass C2 . C2 . G1 . A#1 . C2 . . -
pattern B
lead C5 . E5 . G5 . . . - . . . C7 . Bb0 .
pattern unused
lead C4
song A B
)";

// The score is saved as score.txt, the name the expected error messages begin with. A later call
// in the same folder overwrites it, while the output name is the caller's, so two results can lie
// side by side.
ToolRun Build(const TempDir& dir, const std::string& command, const std::string& score,
              const std::string& out) {
  const auto scorePath = dir.Write("score.txt", score);
  return testing::RunTool(dir, "glozmu-music",
                          command + " '" + scorePath.string() + "' '" + (dir.path() / out).string() + "'");
}

// The sound system decodes at its running rate: each test starts from none running.
class MusicBuilder : public ::testing::Test {
 protected:
  void SetUp() override { ResetSoundSystem(); }
};

TEST_F(MusicBuilder, Mp3LastsTheScoreAndIsTheSameEveryTime) {
  TempDir dir;
  ASSERT_EQ(Build(dir, "mp3", kScore, "a.mp3").status, 0);
  // The score has a noise voice, so equal bytes also show that its noise is the same in each run.
  ASSERT_EQ(Build(dir, "mp3", kScore, "b.mp3").status, 0);
  const std::string mp3 = ReadFileBytes(dir.path() / "a.mp3");
  EXPECT_EQ(mp3, ReadFileBytes(dir.path() / "b.mp3"));

  SoundStream* stream = OpenSoundStream(dir.path() / "a.mp3", false);
  ASSERT_NE(stream, nullptr);
  // 28 steps are 7 beats, and 7 * 60 / 105 is 4 s, or 176400 frames. An MP3 frame holds 1152
  // samples, so padding of even one frame left in the length would exceed the 44 allowed.
  EXPECT_NEAR(StreamLengthFrames(stream), 4 * 44100, 44);  // within 1 ms
  // Sound in both halves.
  std::vector<float> frames(2 * 44100 * 4);
  ASSERT_TRUE(ReadStreamFrames(stream, 0, frames));
  double firstHalf = 0, secondHalf = 0;
  // The halves meet at 2 s. Pattern A ends after 12 of 28 steps, about 1.7 s, so the second half
  // is pattern B alone and would be silent if the song stopped after A.
  for (size_t i = 0; i < frames.size(); ++i)
    (i < frames.size() / 2 ? firstHalf : secondHalf) += std::abs(frames[i]);
  // Each half has 176400 floats, so this quotient is four times the mean level: 0.05 asks for a
  // mean above 0.0125.
  EXPECT_GT(firstHalf / 44100, 0.05);
  EXPECT_GT(secondHalf / 44100, 0.01);
  CloseSoundStream(stream);
}

TEST_F(MusicBuilder, ModuleLoadsWithTempoAndPatternEnds) {
  TempDir dir;
  ASSERT_EQ(Build(dir, "mod", kScore, "s.mod").status, 0);
  const std::string mod = ReadFileBytes(dir.path() / "s.mod");
  // The header takes 1084 bytes and a pattern 1024, which is 64 rows of 4 channels at 4 bytes. The
  // file must be larger still, because the samples come after the patterns.
  ASSERT_GT(mod.size(), 1084u + 2 * 1024);
  EXPECT_EQ(mod.substr(0, 9), "Test tune");
  EXPECT_EQ(mod.substr(1080, 4), "M.K.");
  EXPECT_EQ(mod[950], 2);  // two orders: A, B
  EXPECT_EQ(mod.substr(952, 2), std::string("\0\1", 2));
  // Cuts out the 4 bytes of one cell: 16 bytes lead to the next row, 4 to the next channel.
  auto cell = [&](int pattern, int row, int channel) {
    return mod.substr(1084 + pattern * 1024 + row * 16 + channel * 4, 4);
  };
  // Row 0 of A: the bass's C2 (C-1, 856) carries the tempo, 105 * 4 / 4.
  EXPECT_EQ(cell(0, 0, 0), std::string("\x03\x58\x1F\x69", 4));
  // A ends after 12 steps; the bass's note off is a volume of 0.
  EXPECT_EQ(cell(0, 11, 0), std::string("\0\0\x0C\0", 4));
  // The pattern break (effect D) sits in channel 1 because a cell holds a single effect and
  // channel 0 already uses its own for the note off in this row.
  EXPECT_EQ(cell(0, 11, 1), std::string("\0\0\x0D\0", 4));
  // The lead's C5 is ProTracker C-3 (214); C7 and Bb0 move into the three octaves.
  EXPECT_EQ(cell(1, 0, 3), std::string("\0\xD6\x40\0", 4));
  // C5 is written as C-3, so C7 would be C-5, above the range; two octaves down it gets the same
  // period as the C5, 214.
  EXPECT_EQ(cell(1, 12, 3), std::string("\0\xD6\x40\0", 4));
  // 0x1E0 is 480, the period of A#-1: Bb0 is too low and moves up by whole octaves, keeping its
  // note.
  EXPECT_EQ(cell(1, 14, 3), std::string("\x01\xE0\x40\0", 4));  // A#-1
  // Only the patterns the song plays are written: the samples follow them.
  size_t sampleBytes = 0;
  // Each of the 31 sample headers is 30 bytes long and gives its length as a big-endian count of
  // 16-bit words, hence the doubling. Had the unused pattern been written, the file would be 1024
  // bytes longer than this sum.
  for (int i = 0; i < 31; ++i)
    sampleBytes += (uint8_t(mod[42 + i * 30]) * 256 + uint8_t(mod[43 + i * 30])) * 2;
  EXPECT_EQ(mod.size(), 1084 + 2 * 1024 + sampleBytes);
  std::vector<uint8_t> bytes(mod.begin(), mod.end());
  SoundModule* module = LoadSoundModuleFromMemory(bytes);
  EXPECT_NE(module, nullptr);
  FreeSoundModule(module);
}

TEST_F(MusicBuilder, BadScoresAreNamedWithTheirLine) {
  const std::string voices = "voice a sine\nvoice b noise\n";
  std::string longRow = "a";
  std::string longSong = "song";
  // 65 steps, one more than a pattern may have. Cut to 129 characters, the name and 64 pairs of
  // space and x, the same row is exactly full.
  for (int i = 0; i < 65; ++i) longRow += " x";
  // Played 128 times, the full row makes 8192 steps. At one step a beat and 20 beats a minute each
  // lasts 3 s, which gives the 24576 s in the message.
  for (int i = 0; i < 128; ++i) longSong += " P";
  const struct {
    const char* command;
    std::string score;
    const char* message;
  } cases[] = {
      {"mp3", "tempo fast\n", "score.txt:1: tempo \"fast\" is not a number"},
      {"mp3", "tempo 1000\n", "score.txt:1: tempo 1000 is outside 20..400"},
      {"mp3", "steps 2.5\n", "score.txt:1: steps takes a whole number"},
      {"mp3", "voice a organ\n", "score.txt:1: unknown wave \"organ\""},
      {"mp3", "voice a sine volume=2\n", "score.txt:1: volume 2 is outside 0..1"},
      {"mp3", "voice a sine glide=1\n", "score.txt:1: unknown voice setting \"glide\""},
      {"mp3", voices + "voice a saw\n", "score.txt:3: voice \"a\" is named twice"},
      {"mp3", voices + "pattern P\nc C4\n", "score.txt:4: unknown voice \"c\""},
      {"mp3", voices + "pattern P\na H4\n", "score.txt:4: \"H4\" is not a step"},
      {"mp3", voices + "pattern P\na C4\na D4\n", "score.txt:5: voice \"a\" has two rows in one pattern"},
      {"mp3", voices + "pattern P\npattern Q\n", "score.txt:4: pattern \"P\" has no rows"},
      {"mp3", voices + "pattern P\na C4\nsong Q\n", "score.txt:5: unknown pattern \"Q\""},
      {"mp3", voices + "pattern P\na C4\n", "score.txt: the score has no song line"},
      {"mp3", voices + "pattern P\n" + longRow + "\n", "score.txt:4: a pattern has at most 64 steps"},
      {"mp3",
       "tempo 20\nsteps 1\n" + voices + "pattern P\n" + longRow.substr(0, 129) + "\n" + longSong + "\n",
       "score.txt: the song lasts 24576 s, more than 600"},
      {"mp3", voices + "pattern P\na C4\nsong P\nsong P\n", "score.txt:6: the song is given twice"},
      {"mod",
       "voice a sine\nvoice b sine\nvoice c sine\nvoice d sine\nvoice e sine\npattern P\na C4\nsong P\n",
       "score.txt: a module plays at most 4 voices"},
      {"mod", "tempo 20\n" + voices + "pattern P\na C4\nsong P\n",
       "score.txt: tempo times steps / 4 must be 32..255"},
      {"mod",
       "voice a sine\nvoice b sine\nvoice c sine\nvoice d sine\npattern P\na C4 -\nb x -\nc x -\nd x -\nsong "
       "P\n",
       "score.txt: pattern \"P\" has no free channel for its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    // A new folder for each case, so an output found below can only come from this run.
    TempDir dir;
    const ToolRun run = Build(dir, c.command, c.score, "out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
  }
}

}  // namespace
}  // namespace glozmu
