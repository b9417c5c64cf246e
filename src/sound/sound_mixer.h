// The mixer: each block the output asks for (MixOutputBlock, sound_output.h) is the streams on
// their channels and the playing modules, summed and clipped, with the spectrum of what is heard
// handed to the main thread. It runs on the output's thread under the mix lock. The manual clock
// has no output thread: there the main thread mixes the samples before each stream's position, as
// the mixer would, for the spectrum alone.
#pragma once

#include <cstdint>

#include "sound/sound_state.h"

namespace glozmu::sound_detail {

// Decoded frames [first, first + frames) of the stream, zeros outside it. On the thread that owns
// the stream's decoder: the mixer while the stream plays on a real-time output, else the main thread.
void DecodeFrames(SoundStream& stream, int64_t first, int64_t frames, float* stereo);

// Under the manual clock: the spectrum of the channels' streams over the window just before their
// positions, into gSound.manualBands. Main thread.
void ComputeManualSpectrum();

}  // namespace glozmu::sound_detail
