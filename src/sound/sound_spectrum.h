// The spectrum's hand-over from the mixer to the main thread.
#pragma once

#include <atomic>

#include "sound/sound.h"

namespace glozmu::sound_detail {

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
