// The live link's message reader over arbitrary bytes, fed in pieces as a socket would deliver
// them: never reads past a message, never takes more bytes than it was given, allocates no more
// than a message holds, and a stream that went bad stays bad.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "live/live_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu::live;
  // The first byte chooses how many bytes arrive at a time (1 to 256).
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const std::span<const uint8_t> stream(data + 1, size - 1);
  size_t arrived = 0, taken = 0;
  while (arrived < stream.size()) {
    arrived = std::min(stream.size(), arrived + piece);
    for (;;) {
      Message message;
      size_t used = 0;
      const ReadResult result = ReadMessage(stream.subspan(taken, arrived - taken), message, used);
      if (result == ReadResult::kMalformed) return 0;
      if (result == ReadResult::kNeedMore) {
        if (used != 0) std::abort();
        break;
      }
      if (used < 5 || used > arrived - taken) std::abort();
      if (message.project.size() > used - 5 || message.project.size() > kMaxProjectBytes) std::abort();
      if ((message.type == kPosition || message.type == kPlayhead) &&
          (message.unit < 0 || message.unit > INT32_MAX / 40))
        std::abort();
      taken += used;
    }
  }
  return 0;
}
