// How many bands the music spectrum has: the sound system computes them, the show smooths and
// reads them.
#pragma once

namespace glozmu {

inline constexpr int kSpectrumBands = 512;

}  // namespace glozmu
