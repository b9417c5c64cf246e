/*
 * Sets the screen's gamma for the run. SetGamma must save the old ramp before it writes the
 * computed one, or the exit action would bring back the wrong ramp.
 */
#include "app/display_gamma.h"

#include <algorithm>
#include <cmath>

#include "core/exit_actions.h"
#include "core/rounding.h"
#include "gl/display_state.h"

namespace glozmu {

GammaRamp ComputeGammaRamp(float a) {
  // a = 0.5 gives g = 1, a straight ramp; a = 1 gives g = 2, with brighter middle tones.
  const float g = float(double(a) * a + 0.5 * a + 0.5);
  GammaRamp ramp;
  for (int i = 0; i < 256; ++i) {
    const double v = 65535.0 * std::pow((i + 1) / 256.0, 1.0 / g) + 0.5;
    const uint16_t entry = static_cast<uint16_t>(std::clamp<int64_t>(Trunc(v), 0, 65535));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
  }
  return ramp;
}

void SetGamma(float a) {
  PreferVidModeGamma(!gDisplay.windowed);
  GammaRamp desktop;  // the desktop module keeps its own copy for RestoreGammaRamp
  SaveGammaRamp(desktop);
  WriteGammaRamp(ComputeGammaRamp(a));
  RegisterExitAction(RestoreGammaRamp);
}

}  // namespace glozmu
