// A score as a ProTracker module for the loading music: each voice one channel with one
// synthesized 8-bit sample. Modules keep the waves, pitches, volumes, note offs and tempo; the
// envelopes survive only in the noise and kick strokes, which are sampled whole.
#pragma once

#include "music/module_writer.h"
#include "music/score.h"

namespace glozmu {

// Raises ScoreError when the score does not fit a module (more than 4 voices, a tempo of more than
// 255 or less than 32 module beats, patterns longer than 64 steps).
Module ScoreToModule(const Score& score);

}  // namespace glozmu
