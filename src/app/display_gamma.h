// The launcher's gamma choice on the screen: the ramp it stands for, set for the run and given back
// through an exit action.
#pragma once

#include "desktop/gamma_ramp.h"

namespace glozmu {

// Ramp for gamma choice value a: g = a² + 0.5 a + 0.5, entry i = 65535 × ((i + 1) / 256)^(1/g).
GammaRamp ComputeGammaRamp(float a);

// Saves the screen's ramp, sets the one for a and registers its restore.
void SetGamma(float a);

}  // namespace glozmu
