/*
 * Turns a window of mono samples into one magnitude per band with a real FFT, whose plan and
 * window table are built once and whose scratch arrays are overwritten by each call, so an
 * analyzer serves one thread at a time.
 */
#include "audio/band_analyzer.h"

#include <cmath>
#include <new>

namespace glozmu::audio {

SpectrumAnalyzer::SpectrumAnalyzer() {
  config = kiss_fftr_alloc(kSpectrumWindow, 0, nullptr, nullptr);
  if (!config) throw std::bad_alloc();
  // Periodic Hann window: its sum is exactly N / 2, which the scale in Analyze relies on.
  for (int i = 0; i < kSpectrumWindow; ++i) {
    window[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSpectrumWindow));
  }
}

SpectrumAnalyzer::~SpectrumAnalyzer() { kiss_fftr_free(config); }

void SpectrumAnalyzer::Analyze(const float* mono, float* bands) {
  for (int i = 0; i < kSpectrumWindow; ++i) windowed[i] = float(double(mono[i]) * window[i]);
  kiss_fftr(config, windowed, frequencies);
  const double scale = 4.0 / kSpectrumWindow;
  // The transform also yields a last bin at half the sampling rate, which is left out.
  for (int k = 0; k < kSpectrumBands; ++k) {
    const double re = frequencies[k].r;
    const double im = frequencies[k].i;
    bands[k] = float(std::sqrt(re * re + im * im) * scale);
  }
}

}  // namespace glozmu::audio
