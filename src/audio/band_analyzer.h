// The bands of a window of music: the same analysis for the player's mixed output and for tools
// that read the soundtrack without playing it.
#pragma once

#include <kiss_fftr.h>

#include <algorithm>

#include "core/music_bands.h"

namespace glozmu::audio {

// Clips a mixed stereo frame to full scale into `out` (which may be `mix`) and returns its mono
// level, as the analysis hears it.
inline float ClipFrame(const float* mix, float* out) {
  out[0] = std::clamp(mix[0], -1.0f, 1.0f);
  out[1] = std::clamp(mix[1], -1.0f, 1.0f);
  return float((double(out[0]) + out[1]) * 0.5);
}

inline constexpr int kSpectrumWindow = 2 * kSpectrumBands;

// Hann-windowed real FFT of kSpectrumWindow mono samples. The window's coherent gain is 1/2, so
// magnitudes are scaled by 4 / N: a full-scale sine centred in a band reads 1.0, silence exactly 0.
struct SpectrumAnalyzer {
  SpectrumAnalyzer();
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  void Analyze(const float* mono, float* bands);

  kiss_fftr_cfg config = nullptr;
  float window[kSpectrumWindow];
  float windowed[kSpectrumWindow];
  kiss_fft_cpx frequencies[kSpectrumBands + 1];
};

}  // namespace glozmu::audio
