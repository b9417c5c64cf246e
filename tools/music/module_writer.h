// ProTracker "M.K." modules: 31 sample slots, 4 channels, patterns of 64 rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

struct ModuleSample {
  std::string name;          // cut to 22 characters
  std::vector<int8_t> data;  // an odd length is padded with one zero byte
  int volume = 64;           // 0..64
  size_t loopStart = 0;      // bytes, even
  size_t loopLength = 0;     // bytes, even; 0 or 2 for a sample played once
};

struct ModuleCell {
  int sample = 0;  // 1..31, 0 keeps the channel's sample
  int period = 0;  // Amiga period, 0 for no note
  int effect = 0;  // 0..15
  int param = 0;   // 0..255
};

struct ModulePattern {
  std::array<std::array<ModuleCell, 4>, 64> rows{};
};

struct Module {
  std::string title;                  // cut to 20 characters
  std::vector<ModuleSample> samples;  // at most 31
  std::vector<ModulePattern> patterns;
  std::vector<uint8_t> order;  // pattern numbers, 1..128 entries
};

// The file's bytes; samples beyond 31 and orders beyond 128 are not written, nor patterns above the
// highest one the order plays.
std::string WriteModule(const Module& module);

// Period of a note in the three ProTracker octaves (octave 1..3, semitone 0..11 from C).
int ModulePeriod(int octave, int semitone);

}  // namespace glozmu
