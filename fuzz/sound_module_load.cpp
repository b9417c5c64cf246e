// The tracker-module loader over arbitrary bytes: loads or refuses, and a loaded module renders
// under every master volume without faults.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/audio_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  glozmu::audio::TrackerModule module;
  if (!module.Load(std::span<const uint8_t>(data, size))) return 0;
  static float frames[2 * 2048];
  for (int volume : {255, 128, 0}) {
    module.SetVolume(volume);
    module.Render(frames, 2048, 44100);
  }
  return 0;
}
