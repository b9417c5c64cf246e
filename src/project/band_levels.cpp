/*
 * Keeps one decaying level per band; a constant input x settles near 3x, because 1 / (1 - 0.666)
 * is about 2.994.
 */
#include "project/band_levels.h"

namespace glozmu {

SpectrumLevels gSpectrum;

void ResetSpectrumLevels() { gSpectrum = SpectrumLevels{}; }

void SmoothSpectrum(const float* raw) {
  if (raw == nullptr) return;
  for (int i = 0; i < kSpectrumBands; ++i)
    gSpectrum.levels[i] = float(double(gSpectrum.levels[i]) * 0.666 + raw[i]);
}

}  // namespace glozmu
