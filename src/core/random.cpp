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
  // trunc(real * n) on either side of 0: the magnitude's floor, with n's sign.
  const uint64_t magnitude = n < 0 ? uint64_t(-int64_t(n)) : uint64_t(n);
  const int64_t below = int64_t((static_cast<uint64_t>(s) * magnitude) >> 32);
  return static_cast<int32_t>(n < 0 ? -below : below);
}

}  // namespace glozmu
