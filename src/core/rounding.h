// Real-to-integer conversions of the engine. Every "round to nearest" in the engine rounds halves
// to even (the processor's default rounding mode, so llrint does it in one instruction);
// truncation goes toward zero. A real rounded to an int32 goes through RoundToInt32, whatever the
// caller does with the result; a caller that needs a bounded value clamps it there, by name.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

namespace glozmu {

// Nearest integer, halves to even. Out-of-range values and NaN give INT64_MIN, as the
// hardware conversion does, instead of undefined behaviour.
inline int64_t RoundHalfEven(double x) { return std::llrint(x); }
inline int64_t RoundHalfEven(long double x) { return std::llrintl(x); }
inline int64_t RoundHalfEven(float x) { return std::llrint(static_cast<double>(x)); }

// Nearest int32, halves to even. Values beyond 32 bits, infinities and NaN give INT32_MIN: what the
// processor's 32-bit conversion gives and what the productions were made with.
template <std::floating_point Real>
inline int32_t RoundToInt32(Real x) {
  const int64_t rounded = RoundHalfEven(x);
  if (rounded < INT32_MIN || rounded > INT32_MAX) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// Toward zero. Out-of-range values and NaN give INT64_MIN.
inline int64_t Trunc(double x) {
  if (!(x > -9.2233720368547758e18 && x < 9.2233720368547758e18)) return INT64_MIN;
  return static_cast<int64_t>(x);
}
inline int64_t Trunc(long double x) {
  if (!(x > -9.2233720368547758e18L && x < 9.2233720368547758e18L)) return INT64_MIN;
  return static_cast<int64_t>(x);
}
inline int64_t Trunc(float x) { return Trunc(static_cast<double>(x)); }

}  // namespace glozmu
