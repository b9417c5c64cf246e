// Random numbers. The run-time generator is never seeded, so loading draws the same sequence on
// every run (particle positions, ages and the like come out identical each time).
#pragma once

#include <cstdint>

namespace glozmu {

// The program-wide generator: a linear congruential state that starts at 0,
// state = state * 134775813 + 1 modulo 2^32.
struct RandomState {
  uint32_t state = 0;
};
extern RandomState gRandom;
void ResetRandom();

double RandomReal();           // in [0, 1): state / 2^32
// trunc(RandomReal() * n): 0 .. n-1 for n > 0, n+1 .. 0 for n < 0, 0 for n = 0 (the state always
// steps).
int32_t RandomInt(int32_t n);

// The small multiplicative generator of procedural textures and pixel planes:
// state = state * 22,695,477 modulo 2^32, result state >> 16. A zero state stays zero.
struct MultiplicativeRandom {
  uint32_t state = 0;
  uint32_t Next() {
    state *= 22695477u;
    return state >> 16;
  }
};

}  // namespace glozmu
