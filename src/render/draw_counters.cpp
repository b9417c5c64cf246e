/*
 * Holds the drawing counts and zeroes them by assigning a fresh value.
 */
#include "render/draw_counters.h"

namespace glozmu {

DrawCounters gDrawCounters;

void ResetDrawCounters() { gDrawCounters = DrawCounters{}; }

}  // namespace glozmu
