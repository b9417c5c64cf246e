/*
 * Fills gCpuFeatures from CPUID, clearing it first so that an early return leaves the remaining
 * flags false. On other architectures clearing is all that happens.
 */
#include "layers2d/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace glozmu {

CpuFeaturesState gCpuFeatures;

void ResetCpuFeatures() { gCpuFeatures = CpuFeaturesState{}; }

void DetectCpuFeatures() {
  ResetCpuFeatures();
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return;
  // Saved because the later queries overwrite ecx, and the OSXSAVE test still needs the leaf 1
  // value.
  const unsigned features = ecx;
  gCpuFeatures.ssse3Available = (features & (1u << 9)) != 0;
  if ((edx & (1u << 23)) != 0) {
    gCpuFeatures.mmxAvailable = true;
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
      gCpuFeatures.amd3dnowAvailable = (edx & (1u << 31)) != 0;
  }
  if ((features & (1u << 27)) == 0 || !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return;
  unsigned stateLow = 0, stateHigh = 0;
  // Without OSXSAVE this instruction raises an invalid opcode fault, so the test above must come
  // first.
  __asm__("xgetbv" : "=a"(stateLow), "=d"(stateHigh) : "c"(0));
  gCpuFeatures.avx2Available = (ebx & (1u << 5)) != 0 && (stateLow & 6u) == 6u;
#endif
}

}  // namespace glozmu
