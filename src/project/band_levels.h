// The smoothed music spectrum the show reacts to: one level a band, zero until the music starts,
// updated once per drawn frame by the frame loop (and by the studio, frame by frame, for its
// curves) and read by spectrum-band parameters and pixel
// planes.
#pragma once

#include <array>

#include "core/music_bands.h"

namespace glozmu {

struct SpectrumLevels {
  std::array<float, kSpectrumBands> levels{};
};
extern SpectrumLevels gSpectrum;
void ResetSpectrumLevels();

// One pass over the levels: level = level × 0.666 + raw. The decay is per drawn frame, not per unit
// of time. Null (no spectrum yet) changes nothing.
void SmoothSpectrum(const float* raw);

}  // namespace glozmu
