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
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (edx & (1u << 23)) == 0) return;
  gCpuFeatures.mmxAvailable = true;
  if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
    gCpuFeatures.amd3dnowAvailable = (edx & (1u << 31)) != 0;
#endif
}

}  // namespace glozmu
