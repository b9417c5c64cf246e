// The smoothed music spectrum the show reacts to: one level a band, zero until the music starts,
// updated once per drawn frame by the frame loop and read by spectrum-band parameters and pixel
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

}  // namespace glozmu
