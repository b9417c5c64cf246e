#include "project/parameter_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/rounding.h"
#include "project/band_levels.h"

namespace glozmu {
namespace {

// Band widths are fractions of the spectrum; anything wider than this many bins is a broken
// value, and summing billions of bins per frame would stall the show.
constexpr int32_t kMaxBandWidth = 65535;

float SpectrumBand(const ClipParameter& p) {
  int32_t w = RoundToInt32(double(p.phase) * 511);
  if (w > kMaxBandWidth) w = kMaxBandWidth;
  const int32_t half = w / 2;
  const int64_t first = int64_t(RoundToInt32(double(p.frequency) * 511)) - half;
  float sum = 0;
  for (int32_t i = 0; i <= w; ++i) {
    const float level = gSpectrum.levels[size_t((first + i) & (kSpectrumBands - 1))];
    sum = float(double(sum) + double(level) * std::sqrt(double(half + 1 - std::abs(i - half))));
  }
  if (half > 0) sum = float(double(sum) / ((double(w) + 1) * std::sqrt(double(half)) * 0.7));
  return float(double(p.amplitude) * sum + p.bias);
}

}  // namespace

float EvaluateParameter(const ClipParameter& parameter, uint32_t t, uint32_t trackLength) {
  const ClipParameter& p = parameter;
  float result = p.minimum;
  switch (p.kind) {
    case kParameterConstant:
      result = p.value;
      break;
    case kParameterLinear:
    case kParameterSpline: {
      Vec3 v{p.minimum, 0, 0};
      if (p.kind == kParameterLinear)
        EvaluateKeyLinear(p.keys, int32_t(t), v);
      else
        EvaluateKeySpline(p.keys, int32_t(t), v);
      result = v.x;
      break;
    }
    case kParameterSine:
      result = float(double(p.amplitude) * std::sin(double(p.frequency) * kTimelinePi * double(t) /
                                                        double((trackLength >> 1) + 1) +
                                                    p.phase) +
                     p.bias);
      break;
    case kParameterSpectrum:
      result = SpectrumBand(p);
      break;
    default:
      break;
  }
  if (result < p.minimum)
    result = p.minimum;
  else if (result > p.maximum)
    result = p.maximum;
  return result;
}

int32_t LocalTime(const Track& track, int32_t frame) {
  const long double scaled = static_cast<long double>(int64_t(frame) - track.start) * track.speed;
  // A rounding that does not fit 32 bits is INT32_MIN, and then 0 like any negative time.
  const int64_t local = int64_t(RoundToInt32(scaled)) + track.offset;
  if (local < 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(local, INT32_MAX));
}

}  // namespace glozmu
