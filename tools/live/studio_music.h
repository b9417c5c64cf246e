// The soundtrack as the studio shows it and as spectrum curves hear it: decoded once by the
// player's own decoder, analysed by the player's own band analysis. Nothing plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/band_analyzer.h"

namespace glozmu::live {

inline constexpr int kStudioMusicRate = 44100;
inline constexpr int kWavePerSecond = 100;  // waveform columns (a low and a high each)
inline constexpr int kBandColumnsPerSecond = 20;
inline constexpr int kShownBands = 32;  // the bands drawn under the waveform

struct StudioMusic {
  std::string path;         // empty: no soundtrack
  std::vector<float> mono;  // as the spectrum hears it: clipped, left and right averaged
  std::vector<float> waveLow, waveHigh;
  std::vector<uint8_t> bands;  // kShownBands a column, 0..255
};

// Decodes the MP3 at `path` into `music`; false (and `music` emptied) when it holds no audio.
bool LoadStudioMusic(const std::string& path, StudioMusic& music);

// The raw bands the player analyses at show frame `frame`: the window of music heard just before
// it (zeros before the start and after the end).
void BandsAtFrame(const StudioMusic& music, int32_t frame, audio::SpectrumAnalyzer& analyzer, float* bands);

}  // namespace glozmu::live
