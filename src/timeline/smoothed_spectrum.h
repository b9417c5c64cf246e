// The smoothed music spectrum the show reacts to: 512 band levels, zero until the music starts,
// updated once per drawn frame by the frame loop and read by spectrum-band parameters and pixel
// planes.
#pragma once

#include <array>

#include "sound/sound.h"  // kSpectrumBands: one band a level

namespace glozmu {

inline std::array<float, kSpectrumBands> SpectrumLevels{};

inline void ResetSpectrumLevels() { SpectrumLevels.fill(0.0f); }

}  // namespace glozmu
