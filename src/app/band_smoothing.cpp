/*
 * Updates the shared spectrum levels in place from one raw spectrum.
 */
#include "app/band_smoothing.h"

#include "timeline/smoothed_spectrum.h"

namespace glozmu {

void SmoothSpectrum(const float* raw) {
  if (raw == nullptr) return;
  // Steady input settles at raw / 0.334, about three times raw.
  for (int i = 0; i < kSpectrumBands; ++i)
    SpectrumLevels[i] = float(double(SpectrumLevels[i]) * 0.666 + raw[i]);
}

}  // namespace glozmu
