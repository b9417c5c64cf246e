// Kept apart from the sound layer's header, whose band count shares its name with the levels'.
#include "app/frame_loop.h"
#include "core/rounding.h"
#include "timeline/smoothed_spectrum.h"

namespace glozmu {

int32_t FrameClock::Frame(int64_t ms) {
  return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(ms) * 60 / 1000));
}

int32_t FrameClock::Ms(int32_t frame) {
  return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(frame) * 1000 / 60));
}

void SmoothSpectrum(const float* raw) {
  if (raw == nullptr) return;
  // The decay is per drawn frame, not per unit of time.
  for (int i = 0; i < kSpectrumBands; ++i)
    SpectrumLevels[i] = float(double(SpectrumLevels[i]) * 0.666 + raw[i]);
}

void ClearSmoothedSpectrum() { ResetSpectrumLevels(); }

}  // namespace glozmu
