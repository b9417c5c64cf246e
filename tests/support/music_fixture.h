// Music files for tests and benchmarks, made on the spot: MP3s encoded with libmp3lame from signals
// the caller makes (with the encoder's tag of delay and padding, so that a gapless decoder gives back
// exactly the frames encoded), and a tiny tracker module.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "music/mp3_encoder.h"

namespace glozmu::testing {

// Encoded by the music builder's encoder.
using glozmu::EncodeMp3;
using glozmu::Mp3Options;

// A ProTracker "M.K." module: one looped 32-byte square-wave sample (about 259 Hz) struck once by
// one pattern on two channels of opposite sides, so it sounds on both until the song repeats.
std::string TinyModule();

// Interleaved sine of `frames` frames, the same on every channel.
std::vector<float> SineWave(double hz, double amplitude, int frames, int rate = 44100, int channels = 2);

}  // namespace glozmu::testing
