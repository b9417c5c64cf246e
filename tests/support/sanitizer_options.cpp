// The sanitizer settings of every test program, handed on through ASAN_OPTIONS to the programs it
// starts (the player, the tools); what ASAN_OPTIONS already says wins.
//
// intercept_tls_get_addr=0: AddressSanitizer's hook on __tls_get_addr guesses the bounds of each
// dynamic TLS block (the TLS of a library loaded with dlopen, such as the LLVM that Mesa's driver
// brings in). This glibc allocates those blocks with malloc, so the guess never adds a range to
// scan, except when a block starts 16 bytes into a page: then the allocator's own chunk header
// before it reads as an old glibc TLS header, and LeakSanitizer's tracer, scanning that made-up
// range at exit, dies of signal 11 after the test passed. The blocks are heap chunks like any
// other, so the leak check still follows the pointers in them without the hook.
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kOptions = "intercept_tls_get_addr=0";

// The programs a test starts read ASAN_OPTIONS alone: ours go first, where the caller's own override them.
[[maybe_unused]] const bool kHandedOn = [] {
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string options =
      given != nullptr && *given != '\0' ? std::string(kOptions) + ":" + given : kOptions;
  return setenv("ASAN_OPTIONS", options.c_str(), 1) == 0;
}();

}  // namespace

// Read by the sanitizer runtime before ASAN_OPTIONS, which overrides it.
extern "C" const char* __asan_default_options() { return kOptions; }
