// Renders a score to sound: every note of every voice through its wave and envelope, mixed to
// stereo. The same score always gives the same samples.
#pragma once

#include <vector>

#include "music/score.h"

namespace glozmu {

inline constexpr int kSynthRate = 44100;

// Interleaved stereo, full scale at +-1, exactly StepFrame(TotalSteps()) frames long.
std::vector<float> RenderScore(const Score& score, int rate = kSynthRate);

// One cycle or stroke of a voice's wave at phase 0..1 (noise and kick: see the voice renderer).
double WaveValue(Wave wave, double phase);

}  // namespace glozmu
