// The sound failure boxes of start-up, on the real sound system: each says what failed, under the
// caption "Sound Error", and ends the program with code 0.
#include "app/show_music.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/program.h"
#include "app/settings.h"
#include "storage/data_directory.h"
#include "support/music_fixture.h"
#include "support/temp_dir.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

class ShowMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    ResetSettings();
    ResetShowMusic();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gMessageBoxes.mode = MessageMode::kStderrNo;
    // An ALSA configuration without devices: the ALSA output cannot open on any machine (and ALSA
    // says so on stderr before the box).
    alsaConfig_ = production_.Write("alsa.conf", "");
    unsetenv("AUDIODEV");
    SetDataDirectory(production_.path());
  }

  testing::TempDir production_;
  std::filesystem::path alsaConfig_;
};

TEST_F(ShowMusicTest, FailuresSayWhatFailed) {
  const struct {
    int32_t soundDriver;
    bool withSoundtrack;
    const char* printed;
  } cases[] = {
      {3, true, "Sound Error: Couldn't start the sound output\n$"},
      {1, false, "Sound Error: Couldn't load halcyra.mp3!\n$"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(production_.path() / "halcyra.mp3");
    if (c.withSoundtrack)
      production_.Write("halcyra.mp3", testing::EncodeMp3(testing::SineWave(440, 0.5, 4410)));
    gSettings.soundDriver = c.soundDriver;
    EXPECT_EXIT(
        {
          setenv("ALSA_CONFIG_PATH", alsaConfig_.c_str(), 1);
          StartSound();
        },
        ::testing::ExitedWithCode(0), c.printed)
        << c.soundDriver;
  }
}

}  // namespace
}  // namespace glozmu
