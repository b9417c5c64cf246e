// Spectrum analysis of the mixed output and its hand-over to the main thread.
#pragma once

#include <kiss_fftr.h>

#include <atomic>

#include "sound/sound.h"

namespace glozmu::sound_detail {

inline constexpr int kSpectrumWindow = 2 * kSpectrumBands;

// Hann-windowed real FFT of kSpectrumWindow mono samples. The window's coherent gain is 1/2, so
// magnitudes are scaled by 4 / N: a full-scale sine centred in a band reads 1.0, silence exactly 0.
struct SpectrumAnalyzer {
  SpectrumAnalyzer();
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  void Analyze(const float* mono, float* bands);

  kiss_fftr_cfg config = nullptr;
  float window[kSpectrumWindow];
  float windowed[kSpectrumWindow];
  kiss_fft_cpx frequencies[kSpectrumBands + 1];
};

// Triple buffer between one writer (the mixer) and one reader (the main thread): the reader owns
// the buffer it last took until it asks again, so it never sees a half-written spectrum.
struct SpectrumExchange {
  float* WriteBuffer() { return buffers[back]; }
  void Publish() { back = middle.exchange(back | kFresh, std::memory_order_acq_rel) & kIndexMask; }
  const float* Take() {
    if (middle.load(std::memory_order_relaxed) & kFresh)
      front = middle.exchange(front, std::memory_order_acq_rel) & kIndexMask;
    return buffers[front];
  }
  // Only while nobody writes or reads.
  void Clear();

  static constexpr int kFresh = 4;
  static constexpr int kIndexMask = 3;
  float buffers[3][kSpectrumBands] = {};
  int back = 0;   // the writer's
  int front = 1;  // the reader's
  std::atomic<int> middle{2};
};

}  // namespace glozmu::sound_detail
