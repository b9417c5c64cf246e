// The value of a clip parameter at a local frame: constant, key curve, sine wave or the energy of
// a band of the music spectrum (`gSpectrum`), clamped to the parameter's range.
#pragma once

#include <cstdint>

#include "project/sequencer_project.h"

namespace glozmu {

// `trackLength` is the owning track's length in frames (the sine's period is measured by it). A
// keyed parameter without keys, and a kind this engine does not know, give `minimum` before the
// clamp.
float EvaluateParameter(const ClipParameter& parameter, uint32_t t, uint32_t trackLength);

// Track local time: R((frame - start) * speed) + offset, never below 0.
int32_t LocalTime(const Track& track, int32_t frame);

}  // namespace glozmu
