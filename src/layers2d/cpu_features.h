// What the processor offers, asked once at start-up. The pixel planes no longer depend on it: their
// byte arithmetic runs in portable code (with SSE2 where the compiler targets it); the flags are
// reported for the record.
#pragma once

namespace glozmu {

struct CpuFeaturesState {
  bool mmxAvailable = false;
  bool amd3dnowAvailable = false;
};
extern CpuFeaturesState gCpuFeatures;
void ResetCpuFeatures();

// Reads the CPUID feature flags: MMX (leaf 1, EDX bit 23) and, with it, 3DNow (leaf 0x80000001,
// EDX bit 31). On processors without CPUID both stay false.
void DetectCpuFeatures();

}  // namespace glozmu
