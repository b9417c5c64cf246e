// MP3 encoding with libmp3lame, with the encoder's tag of delay and padding so that a gapless decoder
// gives back exactly the frames encoded. The music builder and the tests' fixtures share it.
#pragma once

#include <span>
#include <string>

namespace glozmu {

struct Mp3Options {
  int channels = 2;
  int rate = 44100;
  int kbps = 128;    // constant bit rate
  bool vbr = false;  // variable bit rate instead
};

// `samples` are interleaved, full scale at +-1. Empty when the encoder refuses the options.
std::string EncodeMp3(std::span<const float> samples, const Mp3Options& options = {});

}  // namespace glozmu
