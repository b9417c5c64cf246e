#include "project/band_levels.h"

namespace glozmu {

SpectrumLevels gSpectrum;

void ResetSpectrumLevels() { gSpectrum = SpectrumLevels{}; }

}  // namespace glozmu
