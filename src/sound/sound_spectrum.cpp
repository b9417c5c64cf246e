/*
 * Zeroes all three buffers and deals indices 0, 1 and 2 out afresh, none marked fresh.
 */
#include "sound/sound_spectrum.h"

#include <cstring>

namespace glozmu::sound_detail {

void SpectrumExchange::Clear() {
  std::memset(buffers, 0, sizeof(buffers));
  back = 0;
  front = 1;
  middle.store(2, std::memory_order_relaxed);
}

}  // namespace glozmu::sound_detail
