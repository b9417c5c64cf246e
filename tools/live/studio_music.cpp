#include "studio_music.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_decoders.h"
#include "audio/band_analyzer.h"
#include "core/file_bytes.h"
#include "core/rounding.h"

namespace glozmu::live {
namespace {

// The raw bands of the window of music that ends just before sample `end`.
void AnalyzeBefore(const StudioMusic& music, int64_t end, audio::SpectrumAnalyzer& analyzer, float* bands) {
  float window[audio::kSpectrumWindow];
  for (int i = 0; i < audio::kSpectrumWindow; ++i) {
    const int64_t at = end - audio::kSpectrumWindow + i;
    window[i] = at >= 0 && at < int64_t(music.mono.size()) ? music.mono[size_t(at)] : 0.0f;
  }
  analyzer.Analyze(window, bands);
}

// Band groups on a roughly logarithmic scale: low bands are where music moves.
int GroupStart(int group) {
  return int(std::lround(std::pow(double(kSpectrumBands), double(group) / kShownBands))) - 1;
}

void Overview(StudioMusic& music) {
  const int64_t perWave = kStudioMusicRate / kWavePerSecond;
  const int64_t columns = (int64_t(music.mono.size()) + perWave - 1) / perWave;
  music.waveLow.assign(size_t(columns), 0.0f);
  music.waveHigh.assign(size_t(columns), 0.0f);
  for (size_t i = 0; i < music.mono.size(); ++i) {
    const size_t c = i / size_t(perWave);
    music.waveLow[c] = std::min(music.waveLow[c], music.mono[i]);
    music.waveHigh[c] = std::max(music.waveHigh[c], music.mono[i]);
  }
  const int64_t perBand = kStudioMusicRate / kBandColumnsPerSecond;
  const int64_t bandColumns = (int64_t(music.mono.size()) + perBand - 1) / perBand;
  music.bands.assign(size_t(bandColumns * kShownBands), 0);
  audio::SpectrumAnalyzer analyzer;
  float bands[kSpectrumBands];
  for (int64_t c = 0; c < bandColumns; ++c) {
    AnalyzeBefore(music, (c + 1) * perBand, analyzer, bands);
    for (int g = 0; g < kShownBands; ++g) {
      float level = 0;
      for (int b = std::max(0, GroupStart(g)); b < std::max(GroupStart(g) + 1, GroupStart(g + 1)); ++b)
        level = std::max(level, bands[b]);
      // A square root spreads the quiet bands over the visible range.
      music.bands[size_t(c * kShownBands + g)] = uint8_t(std::clamp(std::sqrt(level) * 255.0f, 0.0f, 255.0f));
    }
  }
}

}  // namespace

bool LoadStudioMusic(const std::string& path, StudioMusic& music) {
  music = StudioMusic{};
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  audio::Mp3Decoder decoder;
  if (!decoder.Open(std::vector<uint8_t>(bytes.begin(), bytes.end()), kStudioMusicRate)) return false;
  music.mono.reserve(size_t(decoder.LengthFrames()));
  std::vector<float> stereo(2 * 4096);
  for (int64_t got; (got = decoder.Read(stereo.data(), 4096)) > 0;)
    for (int64_t i = 0; i < got; ++i) {
      float* frame = &stereo[size_t(2 * i)];
      music.mono.push_back(audio::ClipFrame(frame, frame));
    }
  if (music.mono.empty()) return false;
  music.path = path;
  Overview(music);
  return true;
}

void BandsAtFrame(const StudioMusic& music, int32_t frame, audio::SpectrumAnalyzer& analyzer, float* bands) {
  // Where the player's music stands for the frame: its millisecond (nearest), then the first sample
  // at or after it.
  const int64_t ms = RoundToInt32(static_cast<long double>(frame) * 1000 / 60);
  AnalyzeBefore(music, (ms * kStudioMusicRate + 999) / 1000, analyzer, bands);
}

}  // namespace glozmu::live
