// The soundtrack opener over arbitrary bytes: opens or refuses, and an opened stream decodes,
// seeks and reads past its ends without faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  glozmu::SoundStream* stream =
      glozmu::OpenSoundStreamFromMemory(std::vector<uint8_t>(data, data + size), false);
  if (!stream) return 0;
  const int64_t length = glozmu::StreamLengthFrames(stream);
  if (length <= 0) std::abort();
  std::vector<float> frames(2 * 4096);
  for (int64_t first : {int64_t(-100), int64_t(0), length / 2, length - 10}) {
    if (!glozmu::ReadStreamFrames(stream, first, frames)) std::abort();
  }
  glozmu::CloseSoundStream(stream);
  return 0;
}
