#include "core/random.h"

namespace glozmu {

RandomState gRandom;

void ResetRandom() { gRandom = RandomState{}; }

namespace {

uint32_t Step() {
  gRandom.state = gRandom.state * 134775813u + 1u;
  return gRandom.state;
}

}  // namespace

double RandomReal() { return static_cast<double>(Step()) * (1.0 / 4294967296.0); }

int32_t RandomInt(int32_t n) {
  const uint32_t s = Step();
  if (n <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(s) * static_cast<uint64_t>(n)) >> 32);
}

}  // namespace glozmu
