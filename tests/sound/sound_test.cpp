/*
 * Tests sound streams, modules and the spectrum with synthetic signals whose results can be worked
 * out beforehand. Most tests encode a sine wave as MP3 in memory, open it as a stream, play it on
 * a channel and check the position, the playing state and the loudest band. With the manual clock
 * the position moves by seeking, so exact values are expected; the silent and SDL outputs mix on a
 * thread in real time, so those tests poll and allow margins. Streams outlive the sound system
 * they play on, and the fixture closes those handed to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound.h"
#include "audio/band_analyzer.h"
#include "support/child_process.h"
#include "support/music_fixture.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

using Clock = std::chrono::steady_clock;
using testing::EncodeMp3;
using testing::SineWave;
using testing::TinyModule;

constexpr int kRate = kSoundMixRate;
// Bands lie kRate / 1024 Hz apart, so a frequency is turned into a band by dividing by that and
// rounding to the nearest.
const int kSineBand = int(std::lround(1000.0 * 1024 / kRate));  // 23

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

SoundStream* OpenMp3(const std::string& mp3, bool loop = false) {
  return OpenSoundStreamFromMemory(Bytes(mp3), loop);
}

// Whole decoded stream, interleaved stereo.
std::vector<float> DecodeAll(SoundStream* stream) {
  // Two floats a frame. The read works only while no channel holds the stream, since a playing
  // stream's decoder belongs to the mixer.
  std::vector<float> all(2 * StreamLengthFrames(stream));
  EXPECT_TRUE(ReadStreamFrames(stream, 0, all));
  return all;
}

// Of equal bands the first wins, so a silent spectrum gives band 0.
int PeakBand(const float* bands) { return int(std::max_element(bands, bands + kSpectrumBands) - bands); }
float Loudest(const float* bands) { return *std::max_element(bands, bands + kSpectrumBands); }

// Whether a thread of this process carries the mixing thread's name.
bool MixingThreadRuns() {
  // Linux lists each thread of the process as a directory here, and its comm file holds the
  // thread's name followed by a newline, hence the "\n" in the comparison.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    if (testing::ReadFileBytes(task.path() / "comm") == std::string(kMixingThreadName) + "\n") return true;
  return false;
}

class Sound : public ::testing::Test {
 protected:
  void SetUp() override { ResetSoundSystem(); }
  void TearDown() override {
    // Null entries from failed opens may be in the list, as closing a null stream does nothing.
    for (SoundStream* stream : streams_) CloseSoundStream(stream);
  }
  // Takes the stream over for closing in TearDown and hands it back, so it can wrap an open call.
  // A test that closes a kept stream itself must also take it out of streams_, or it would be
  // closed twice.
  SoundStream* Keep(SoundStream* stream) {
    streams_.push_back(stream);
    return stream;
  }
  std::vector<SoundStream*> streams_;
};

TEST(SoundSpectrum, FullScaleSineReadsOneInItsBandAndSilenceReadsZero) {
  audio::SpectrumAnalyzer analyzer;
  struct Case {
    double hz, amplitude;
    int band;
    float low, high;  // expected range of the band's value
  };
  // A tone in the middle of a band keeps its full level there, hence the tight ranges. 1000 Hz
  // falls between two band centres and loses a little to the neighbours, so its range starts at
  // 0.85.
  const double centre = 100.0 * kRate / 1024;  // middle of band 100
  const Case cases[] = {{centre, 1.0, 100, 0.999f, 1.001f},
                        {centre, 0.5, 100, 0.499f, 0.501f},
                        {1000.0, 1.0, kSineBand, 0.85f, 1.0f},
                        {0.0, 0.0, 0, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    const std::vector<float> mono = SineWave(c.hz, c.amplitude, audio::kSpectrumWindow, kRate, 1);
    float bands[kSpectrumBands];
    analyzer.Analyze(mono.data(), bands);
    EXPECT_EQ(PeakBand(bands), c.band) << c.hz;
    EXPECT_GE(bands[c.band], c.low) << c.hz;
    EXPECT_LE(bands[c.band], c.high) << c.hz;
    if (c.amplitude == 0.0) {
      EXPECT_EQ(Loudest(bands), 0.0f);
    } else {
      // Five bands from the tone, less than a hundredth of its amplitude may remain.
      EXPECT_LT(bands[c.band + 5], 0.01 * c.amplitude) << "window leaks far from the tone";
    }
  }
}

TEST_F(Sound, LengthMatchesTheEncodedSignal) {
  struct Case {
    const char* name;
    int frames;
    testing::Mp3Options options;
  };
  // MP3 stores blocks of 1152 samples, so a length counted in whole blocks would be too long: the
  // 700-frame signal would come out as 1152 at least. The lengths are therefore chosen to end
  // inside a block.
  const Case cases[] = {{"stereo cbr", 2 * kRate + 123, {}},
                        {"mono cbr", kRate / 3, {.channels = 1}},
                        {"stereo vbr", 3 * kRate + 1000, {.vbr = true}},
                        {"short", 700, {}},
                        {"48 kHz source", 48000, {.rate = 48000}}};
  for (const Case& c : cases) {
    const std::vector<float> signal = SineWave(440.0, 0.5, c.frames, c.options.rate, c.options.channels);
    SoundStream* stream = Keep(OpenMp3(EncodeMp3(signal, c.options)));
    ASSERT_NE(stream, nullptr) << c.name;
    const double ms = c.frames * 1000.0 / c.options.rate;
    EXPECT_NEAR(double(StreamLengthMs(stream)), ms, 1.0) << c.name;
    // Frame counts agree with the source only at the mix rate; the 48 kHz case is judged by its
    // milliseconds alone.
    if (c.options.rate == kRate) {
      EXPECT_EQ(StreamLengthFrames(stream), c.frames) << c.name;
      // Gapless: the decoded signal lines up with the source (no encoder delay in front).
      const std::vector<float> decoded = DecodeAll(stream);
      // The decoded stream is stereo even for a mono source, so the same moment lies at 2 * probe
      // in one and at probe * channels in the other. Both are the first channel's sample.
      const int probe = c.frames / 2;
      EXPECT_NEAR(decoded[2 * probe], signal[size_t(probe) * c.options.channels], 0.05) << c.name;
    }
  }
}

TEST_F(Sound, DecodingAfterASeekEqualsDecodingFromTheStart) {
  const int frames = 3 * kRate;
  std::vector<float> signal = SineWave(440.0, 0.4, frames);
  const std::vector<float> high = SineWave(3000.0, 0.3, frames);
  // The high tone swells over 7919 values and starts again, so the signal keeps changing and a
  // read from the wrong place is unlikely to match.
  for (size_t i = 0; i < signal.size(); ++i) signal[i] += high[i] * float(i % 7919) / 7919.0f;
  for (bool vbr : {false, true}) {
    SoundStream* stream = Keep(OpenMp3(EncodeMp3(signal, {.vbr = vbr})));
    ASSERT_NE(stream, nullptr);
    const std::vector<float> all = DecodeAll(stream);
    // 1151 to 1153 lie on both sides of an MP3 block edge and 575 ends the first half block. A
    // block depends on data from the ones before it, so after a seek the decoder has to start
    // earlier than the wanted frame to give equal samples.
    for (int start : {0, 1, 575, 1151, 1152, 1153, 44117, 2 * kRate + 333, frames - 100}) {
      std::vector<float> part(2 * 100);
      ASSERT_TRUE(ReadStreamFrames(stream, start, part));
      const std::vector<float> expected(all.begin() + 2 * start, all.begin() + 2 * (start + 100));
      EXPECT_EQ(part, expected) << "vbr " << vbr << " frame " << start;
    }
    // Outside the stream there is silence.
    std::vector<float> edge(2 * 200, 1.0f);
    // Of the 200 frames asked for, 100 exist. The buffer starts at 1.0, so the zeros behind the
    // end must really have been written.
    ASSERT_TRUE(ReadStreamFrames(stream, frames - 100, edge));
    EXPECT_EQ(std::vector<float>(edge.begin(), edge.begin() + 200),
              std::vector<float>(all.end() - 200, all.end()));
    EXPECT_EQ(std::count(edge.begin() + 200, edge.end(), 0.0f), 200);
  }
}

TEST_F(Sound, ManualClockPositionsAreTheSeekTargets) {
  ASSERT_TRUE(StartSoundSystem(SoundOutput::ManualClock));
  const std::string mp3 = EncodeMp3(SineWave(1000.0, 1.0, 2 * kRate));  // 2000 ms
  SoundStream* once = Keep(OpenMp3(mp3));
  SoundStream* looping = Keep(OpenMp3(mp3, true));
  const int onceChannel = PlayStream(once);
  const int loopChannel = PlayStream(looping);
  ASSERT_GE(onceChannel, 0);
  ASSERT_GE(loopChannel, 0);
  EXPECT_NE(onceChannel, loopChannel);
  EXPECT_EQ(StreamPositionMs(once), 0);
  struct Case {
    int64_t seek, once, looping;
    bool oncePlaying;
  };
  // The stream played once is held between 0 and its 2000 ms, and at 2000 it has ended. The
  // looping one wraps: 2500 gives 500 and 4017 gives 17. A negative target means 0 for both. The
  // row with -5 follows two rows past the end, so it also shows that seeking back makes an ended
  // channel play again.
  const Case cases[] = {{17, 17, 17, true},     {1000, 1000, 1000, true}, {1999, 1999, 1999, true},
                        {2000, 2000, 0, false}, {2500, 2000, 500, false}, {-5, 0, 0, true},
                        {4017, 2000, 17, false}};
  for (const Case& c : cases) {
    SeekStreamMs(once, c.seek);
    SeekStreamMs(looping, c.seek);
    EXPECT_EQ(StreamPositionMs(once), c.once) << c.seek;
    EXPECT_EQ(StreamPositionMs(looping), c.looping) << c.seek;
    EXPECT_EQ(ChannelIsPlaying(onceChannel), c.oncePlaying) << c.seek;
    EXPECT_TRUE(ChannelIsPlaying(loopChannel)) << c.seek;
  }
}

TEST_F(Sound, ManualClockSpectrumComesFromTheSamplesAtThePosition) {
  ASSERT_TRUE(StartSoundSystem(SoundOutput::ManualClock));
  const std::vector<float> tone = SineWave(1000.0, 1.0, kRate);
  std::vector<float> signal(tone);  // one second of tone, then one of silence
  // At two floats a frame, 4 * kRate values are two seconds.
  signal.resize(4 * kRate, 0.0f);
  SoundStream* stream = Keep(OpenMp3(EncodeMp3(signal)));
  const int channel = PlayStream(stream);
  ASSERT_GE(channel, 0);
  // The stream is playing, but the bands stay at zero until the spectrum is activated.
  EXPECT_EQ(Loudest(SpectrumBands()), 0.0f) << "inactive";
  ActivateSpectrum(true);
  SeekStreamMs(stream, 500);
  const float* bands = SpectrumBands();
  EXPECT_EQ(PeakBand(bands), kSineBand);
  EXPECT_NEAR(bands[kSineBand], 1.0f, 0.15f);
  // Volume runs to 255 and scales the bands in proportion, so 128 leaves about half.
  SetChannelVolume(channel, 128);
  EXPECT_NEAR(SpectrumBands()[kSineBand], bands[kSineBand] * 128 / 255, 0.02f);
  SeekStreamMs(stream, 1500);
  EXPECT_EQ(Loudest(SpectrumBands()), 0.0f) << "silence";
  ActivateSpectrum(false);
  SeekStreamMs(stream, 500);
  EXPECT_EQ(Loudest(SpectrumBands()), 0.0f) << "inactive again";
}

TEST_F(Sound, SilentOutputKeepsTimeWithTheMonotonicClock) {
  ASSERT_TRUE(StartSoundSystem(SoundOutput::Silent));
  EXPECT_EQ(ActiveSoundOutput(), SoundOutput::Silent);
  // Polled, because the thread may take a moment to start and get its name.
  EXPECT_TRUE(testing::WaitUntil(MixingThreadRuns));
  SoundStream* stream = Keep(OpenMp3(EncodeMp3(SineWave(1000.0, 1.0, 6 * kRate))));
  ActivateSpectrum(true);
  const int channel = PlayStream(stream);
  ASSERT_GE(channel, 0);
  SetChannelPan(channel, kStereoPan);
  SetChannelVolume(channel, 255);
  ASSERT_TRUE(testing::WaitUntil([&] { return StreamPositionMs(stream) > 0; }));
  // Each read is bracketed by clock reads, so a preempted test cannot blame the stream.
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  const auto before = Clock::now();
  const int64_t first = StreamPositionMs(stream);
  const auto after = Clock::now();
  for (int i = 1; i <= 15; ++i) {
    // Every wake-up time is counted from the same start, so late wake-ups do not add up over the
    // 15 reads, which cover 3 of the tone's 6 seconds.
    std::this_thread::sleep_until(after + std::chrono::milliseconds(200 * i));
    const auto readStart = Clock::now();
    const double moved = double(StreamPositionMs(stream) - first);
    const auto readEnd = Clock::now();
    // The true time between the two position reads is at least the gap from after the first to
    // before the second, and at most the gap from before the first to after the second. The
    // position may leave these bounds by 2 ms.
    EXPECT_GE(moved, ms(after, readStart) - 2.0) << "read " << i;
    EXPECT_LE(moved, ms(before, readEnd) + 2.0) << "read " << i;
  }
  const float* bands = SpectrumBands();
  EXPECT_EQ(PeakBand(bands), kSineBand);
  EXPECT_NEAR(bands[kSineBand], 1.0f, 0.15f);

  // A seek shows in the next read, holds until the new audio is heard, then runs on.
  SeekStreamMs(stream, 5000);
  const auto seeked = Clock::now();
  EXPECT_EQ(StreamPositionMs(stream), 5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int64_t later = StreamPositionMs(stream);
  EXPECT_GT(later, 5000);
  // The new audio may start late but must not run ahead of the clock; the extra 1 allows for
  // rounding to whole milliseconds.
  EXPECT_LE(later, 5000 + ms(seeked, Clock::now()) + 1);

  // The end: the position stops at the length and the channel stops playing.
  ASSERT_TRUE(testing::WaitUntil([&] { return !ChannelIsPlaying(channel); }));
  EXPECT_EQ(StreamPositionMs(stream), 6000);
  // The bands may fall to zero a little after the channel has stopped, so this is polled too.
  EXPECT_TRUE(testing::WaitUntil([&] { return Loudest(SpectrumBands()) == 0.0f; }));
  // Playing it again starts it over.
  EXPECT_EQ(PlayStream(stream), channel);
  // A stream that ran to its end starts over, unlike one whose system was closed while it played,
  // which goes on from where it was.
  EXPECT_EQ(StreamPositionMs(stream), 0);
  EXPECT_TRUE(ChannelIsPlaying(channel));
  // A seek past the end shows the end at once.
  ASSERT_TRUE(testing::WaitUntil([&] { return StreamPositionMs(stream) > 0; }));
  SeekStreamMs(stream, 9999);
  // The position is cut to the length at once, while the channel may need until the next mixed
  // block to stop, so only the channel is polled.
  EXPECT_EQ(StreamPositionMs(stream), 6000);
  EXPECT_TRUE(testing::WaitUntil([&] { return !ChannelIsPlaying(channel); }));
  EXPECT_EQ(StreamPositionMs(stream), 6000);
}

// SDL's dummy driver: the device path as on a sound card (SDL's audio thread asks for each block
// through our callback), on a machine without one.
class SoundOnSdlDummy : public Sound {
 protected:
  void SetUp() override {
    Sound::SetUp();
    // SDL reads this variable when its audio is started, so it has to be set before
    // StartSoundSystem.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    Sound::TearDown();
    // The environment belongs to the whole process; left set, the variable would steer the later
    // tests to the dummy driver as well.
    unsetenv("SDL_AUDIODRIVER");
  }
};

TEST_F(SoundOnSdlDummy, DefaultOutputPlaysAnMp3ThroughTheDevice) {
  ASSERT_TRUE(StartSoundSystem(SoundOutput::Default));
  // Default can fall back to the silent output, which would pass much of what follows without ever
  // using SDL, so the test stops here in that case.
  ASSERT_EQ(ActiveSoundOutput(), SoundOutput::Default) << "SDL's dummy driver opened no device";
  SoundStream* stream = Keep(OpenMp3(EncodeMp3(SineWave(1000.0, 1.0, 2 * kRate))));
  ActivateSpectrum(true);
  const int channel = PlayStream(stream);
  ASSERT_GE(channel, 0);
  SetChannelPan(channel, kStereoPan);
  SetChannelVolume(channel, 255);
  // Heard means mixed in the device's callback: the position moves and the spectrum shows the tone.
  ASSERT_TRUE(testing::WaitUntil([&] { return StreamPositionMs(stream) > 300; }));
  EXPECT_TRUE(testing::WaitUntil([&] { return PeakBand(SpectrumBands()) == kSineBand; }));
  EXPECT_NEAR(SpectrumBands()[kSineBand], 1.0f, 0.15f);
  EXPECT_TRUE(MixingThreadRuns()) << "SDL's thread mixes, under the mixing thread's name";
  // Played to its end: the position stops at the length.
  ASSERT_TRUE(testing::WaitUntil([&] { return !ChannelIsPlaying(channel); }, std::chrono::seconds(10)));
  EXPECT_EQ(StreamPositionMs(stream), 2000);
}

TEST_F(Sound, OutputsStartOrReportFailure) {
  // This machine may have no sound device at all: Default then falls back to the silent output,
  // the named drivers fail outright.
  EXPECT_TRUE(StartSoundSystem(SoundOutput::Default));
  EXPECT_TRUE(ActiveSoundOutput() == SoundOutput::Default || ActiveSoundOutput() == SoundOutput::Silent);
  for (SoundOutput output : {SoundOutput::SoundServer, SoundOutput::Alsa}) {
    const bool started = StartSoundSystem(output);
    // The system started before is still running when the next one is tried, so a failed start
    // must leave none running, not the old one.
    EXPECT_EQ(SoundSystemRunning(), started);
    if (started) {
      EXPECT_EQ(ActiveSoundOutput(), output);
    }
  }
  // A rate of zero or no channels at all is refused.
  EXPECT_FALSE(StartSoundSystem(SoundOutput::Silent, 0, 4));
  EXPECT_FALSE(StartSoundSystem(SoundOutput::Silent, kRate, 0));
  // Every channel busy.
  ASSERT_TRUE(StartSoundSystem(SoundOutput::Silent, kRate, 2));
  const std::string mp3 = EncodeMp3(SineWave(440.0, 0.5, kRate / 10));
  // Channels are given out from 0 up. With both of them taken the third stream gets -1 and pushes
  // neither out.
  EXPECT_EQ(PlayStream(Keep(OpenMp3(mp3))), 0);
  EXPECT_EQ(PlayStream(Keep(OpenMp3(mp3))), 1);
  SoundStream* third = Keep(OpenMp3(mp3));
  EXPECT_EQ(PlayStream(third), -1);
  CloseSoundSystem();
  EXPECT_EQ(PlayStream(third), -1) << "no system";
  EXPECT_FALSE(ChannelIsPlaying(0));
}

TEST_F(Sound, ClosingKeepsStreamsUsable) {
  ASSERT_TRUE(StartSoundSystem(SoundOutput::Silent));
  SoundStream* stream = Keep(OpenMp3(EncodeMp3(SineWave(440.0, 0.5, 2 * kRate))));
  ASSERT_EQ(PlayStream(stream), 0);
  SeekStreamMs(stream, 700);
  // Room for 32 stereo frames.
  std::vector<float> frames(64);
  EXPECT_FALSE(ReadStreamFrames(stream, 0, frames)) << "the mixer owns the decoder";
  CloseSoundSystem();
  CloseSoundSystem();  // safe twice
  // At least 700 and not exactly, as the mixer may have played on between the seek and the
  // closing.
  EXPECT_GE(StreamPositionMs(stream), 700);
  EXPECT_TRUE(ReadStreamFrames(stream, 0, frames));
  // Back on a new system it goes on from where it was heard.
  ASSERT_TRUE(StartSoundSystem(SoundOutput::ManualClock));
  ASSERT_EQ(PlayStream(stream), 0);
  EXPECT_GE(StreamPositionMs(stream), 700);
  CloseSoundStream(stream);
  // The stream was just closed by hand, so TearDown must not find it again.
  streams_.clear();
  // Closing a stream also frees the channel it was playing on.
  EXPECT_FALSE(ChannelIsPlaying(0));
}

TEST_F(Sound, ModulePlaysAtItsMasterVolumeAndStops) {
  const std::string mod = TinyModule();
  SoundModule* module = LoadSoundModuleFromMemory(Bytes(mod));
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(StartSoundSystem(SoundOutput::Silent));
  ActivateSpectrum(true);
  SetModuleVolume(module, 255);
  PlayModule(module);
  const auto loudest = [] {
    float level = 0;  // over a few refreshes, as the tone has harmonics and a loop
    for (int i = 0; i < 5; ++i) {
      level = std::max(level, Loudest(SpectrumBands()));
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return level;
  };
  ASSERT_TRUE(testing::WaitUntil([] { return Loudest(SpectrumBands()) > 0.05f; }));
  // Gives the mixer time to get past the start of the tone, so the level measured next is a steady
  // one. The wait after the volume change lets sound mixed at the old volume leave the spectrum.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const float full = loudest();
  SetModuleVolume(module, 64);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Comparing the two levels makes the module's own loudness drop out: 64 / 255 is about 0.25, so
  // 0.20 to 0.30 passes.
  EXPECT_NEAR(loudest() / full, 64.0 / 255.0, 0.05);
  SetModuleVolume(module, 0);
  EXPECT_TRUE(testing::WaitUntil([] { return Loudest(SpectrumBands()) == 0.0f; }));
  // The tone comes back without another PlayModule: volume 0 mutes a module but does not stop it.
  SetModuleVolume(module, 255);
  EXPECT_TRUE(testing::WaitUntil([] { return Loudest(SpectrumBands()) > 0.05f; }));
  StopAllModules();
  EXPECT_TRUE(testing::WaitUntil([] { return Loudest(SpectrumBands()) == 0.0f; }));
  PlayModule(module);
  // Freeing has to take the module away from the mixer first, as the mixing thread may be reading
  // it at that moment.
  FreeSoundModule(module);  // while it plays
  EXPECT_TRUE(testing::WaitUntil([] { return Loudest(SpectrumBands()) == 0.0f; }));
}

TEST_F(Sound, BadInputFailsWithoutHarm) {
  testing::TempDir dir;
  const std::string mp3 = EncodeMp3(SineWave(440.0, 0.5, kRate));
  const std::string mod = TinyModule();
  std::string noise(5000, '\0');
  uint32_t state = 12345;
  // A fixed seed gives the same noise on every run. The top byte is taken because the low bits of
  // such a generator repeat in short cycles.
  for (char& c : noise) c = char((state = state * 1664525u + 1013904223u) >> 24);

  EXPECT_EQ(OpenSoundStream(dir.path() / "missing.mp3", false), nullptr);
  EXPECT_EQ(LoadSoundModule(dir.path() / "missing.mod"), nullptr);
  // A good file from the same directory opens, so the two nulls above come from the missing files
  // and not from reading files as such.
  EXPECT_NE(Keep(OpenSoundStream(dir.Write("halcyra.mp3", mp3), false)), nullptr);
  // The run of 0xff looks like the start of an MP3 header at every byte, yet never forms a valid
  // one.
  for (const std::string& bad : {std::string(), noise, mod, std::string(4096, '\xff')}) {
    EXPECT_EQ(OpenMp3(bad), nullptr) << bad.size();
  }
  // Damaged MP3s may open; then they play what they can and end.
  ASSERT_TRUE(StartSoundSystem(SoundOutput::Silent));
  std::string damaged = mp3;
  // The first 600 bytes stay whole, so the start of the file can still be recognised; after that
  // every 97th byte is inverted.
  for (size_t i = 600; i < damaged.size(); i += 97) damaged[i] = char(~damaged[i]);
  for (const std::string& partial : {mp3.substr(0, mp3.size() / 2), damaged, mp3 + noise}) {
    // A null result is accepted here. A stream that does open is looped, so the mixing thread
    // keeps decoding the damaged data and passes its end again and again.
    if (SoundStream* stream = Keep(OpenMp3(partial, true))) {
      EXPECT_GT(StreamLengthMs(stream), 0);
      PlayStream(stream);
    }
  }
  // Modules: not a module, or whatever the library makes of it; either way nothing breaks.
  std::string truncated = mod.substr(0, 1100);
  std::string wrongCounts = mod;
  wrongCounts[950] = char(200);       // more orders than the table holds
  // Offset 42 follows the 20-byte title and the first sample's 22-byte name, where a MOD file
  // keeps the sample length, high byte first and counted in 2-byte words. With 0xff there the
  // sample claims at least 130560 bytes.
  wrongCounts[20 + 22] = char(0xff);  // a sample far longer than the file
  for (const std::string& bad : {std::string(), noise, mp3, truncated, wrongCounts}) {
    // May be null, which the three module calls below accept.
    SoundModule* module = LoadSoundModuleFromMemory(Bytes(bad));
    SetModuleVolume(module, 255);
    PlayModule(module);
    // Lets the mixing thread play some of the module before it is freed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    FreeSoundModule(module);
  }
  // Leaves the damaged streams playing a little longer, so trouble in the mixing thread shows up
  // within this test.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Null handles are accepted everywhere.
  EXPECT_EQ(PlayStream(nullptr), -1);
  EXPECT_EQ(StreamPositionMs(nullptr), 0);
  EXPECT_EQ(StreamLengthMs(nullptr), 0);
  SeekStreamMs(nullptr, 10);
  CloseSoundStream(nullptr);
  SetModuleVolume(nullptr, 10);
  PlayModule(nullptr);
  FreeSoundModule(nullptr);
  // Channel numbers outside the range, above or below, are ignored and count as not playing.
  SetChannelVolume(99, 0);
  SetChannelPan(-3, 0);
  EXPECT_FALSE(ChannelIsPlaying(99));
}

}  // namespace
}  // namespace glozmu
