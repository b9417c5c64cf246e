// The show's smoothed spectrum follows the music once per drawn frame.
#pragma once

namespace glozmu {

// One pass over the levels: level = level × 0.666 + raw. The decay is per drawn frame, not per unit
// of time. Null (no spectrum yet) changes nothing.
void SmoothSpectrum(const float* raw);

}  // namespace glozmu
