/*
 * Builds a small looping tracker module and plain sine signals in memory, so tests need no music
 * files on disk.
 */
#include "music_fixture.h"

#include <cmath>

#include "music/module_writer.h"

namespace glozmu::testing {

std::string TinyModule() {
  Module module;
  module.title = "glozmu test";
  ModuleSample square;
  // One period: 16 bytes high, then 16 low, looped over its full length.
  for (int i = 0; i < 32; ++i) square.data.push_back(int8_t(i < 16 ? 100 : -100));
  square.loopLength = 32;
  module.samples = {square};
  ModulePattern pattern;
  pattern.rows[0][0] = pattern.rows[0][1] = {1, 428, 0, 0};  // sample 1 at C-2
  module.patterns = {pattern};
  module.order = {0};
  return WriteModule(module);
}

std::vector<float> SineWave(double hz, double amplitude, int frames, int rate, int channels) {
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const float value = float(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
    // Frame i starts at i * channels, so stereo frame 3 fills samples 6 and 7.
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = value;
  }
  return samples;
}

}  // namespace glozmu::testing
