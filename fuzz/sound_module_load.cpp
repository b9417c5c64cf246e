// The tracker-module loader over arbitrary bytes: loads or refuses, and a loaded module renders
// under every master volume without faults.
//
// Speed: the module library (not instrumented, so its branches add no coverage) builds and frees
// a player state of over a megabyte for every input it tries, even one it refuses; under the
// address sanitizer each such block is fresh pages from the kernel, which held 8 in 10 runs to page
// faults (815 runs a second). Its own header probe refuses most of those bytes without that state;
// what it refuses is left out, as the loader would refuse it the same way.
#include <libopenmpt/libopenmpt.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/audio_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size, openmpt_log_func_silent,
                                nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE)
    return -1;  // not kept in the corpus
  glozmu::audio::TrackerModule module;
  if (!module.Load(std::span<const uint8_t>(data, size))) return 0;
  static float frames[2 * 2048];
  for (int volume : {255, 128, 0}) {
    module.SetVolume(volume);
    module.Render(frames, 2048, 44100);
  }
  return 0;
}
