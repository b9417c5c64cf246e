// The tracker-module loader over arbitrary bytes: loads or refuses, and a loaded module renders
// under every master volume without faults.
//
// Speed: the module library (not instrumented, so its branches add no coverage) builds and frees
// a player state of over a megabyte for every input it tries, even one it refuses; under the
// address sanitizer each such block is fresh pages from the kernel, which held 8 in 10 runs to page
// faults (815 runs a second). Its own header probe refuses most of those bytes without that state;
// what it refuses is left out, as the loader would refuse it the same way. The large blocks of what
// it does build bypass the sanitizer's allocator (below): over 2,000 runs a second, from 440.
#include <libopenmpt/libopenmpt.h>

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

#include "audio/audio_decoders.h"

// operator new and delete: within a run, blocks of 64 KB and more come from the C library's own
// allocator, the rest from the sanitizer's. Only the module library asks for such blocks then (its
// state, its mixing buffers), and it is not instrumented, so no check is lost; the render buffer
// below is a global, with the sanitizer's redzones around it. Outside runs the fuzzer's own large
// buffers stay with the sanitizer, whose leak check must see the pointers they hold.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);

namespace {

constexpr size_t kLargeBlock = 64 * 1024;
bool gInRun = false;

void* Allocate(size_t size) {
  if (gInRun && size >= kLargeBlock) return __libc_malloc(size);
  return std::malloc(size == 0 ? 1 : size);
}

void Release(void* block) {
  if (block != nullptr && !__sanitizer_get_ownership(block)) return __libc_free(block);
  std::free(block);
}

void* AllocateOrThrow(size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size, openmpt_log_func_silent,
                                nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE)
    return -1;  // not kept in the corpus
  gInRun = true;
  {
    glozmu::audio::TrackerModule module;
    if (module.Load(std::span<const uint8_t>(data, size))) {
      static float frames[2 * 2048];
      for (int volume : {255, 128, 0}) {
        module.SetVolume(volume);
        module.Render(frames, 2048, 44100);
      }
    }
  }
  gInRun = false;
  return 0;
}
