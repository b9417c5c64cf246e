// What the renderer drew since the statistics overlay last showed it; the overlay reads and zeroes
// them, and while it is hidden they keep growing.
#pragma once

#include <cstdint>

namespace glozmu {

struct DrawCounters {
  int32_t objectCounter = 0;          // objects drawn
  int32_t polygonCounter = 0;         // faces drawn (glows and particles count two each)
  int32_t particleSystemCounter = 0;  // particle systems drawn
};
extern DrawCounters gDrawCounters;
void ResetDrawCounters();

}  // namespace glozmu
