// The music builder's score parser, and what the builder makes of any score it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "music/score.h"
#include "music/score_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const glozmu::Score score =
        glozmu::ParseScore(std::string_view(reinterpret_cast<const char*>(data), size));
    glozmu::WriteModule(glozmu::ScoreToModule(score));
  } catch (const glozmu::ScoreError&) {
  }
  return 0;
}
