// What the processor offers, asked once at start-up. The pixel planes run everywhere in portable
// code; the warp picks its widest form (SSSE3, AVX2) from these flags. MMX and 3DNow are reported
// for the record.
#pragma once

namespace glozmu {

struct CpuFeaturesState {
  bool mmxAvailable = false;
  bool amd3dnowAvailable = false;
  bool ssse3Available = false;
  bool avx2Available = false;  // the processor has it and the system saves the 256-bit registers
};
extern CpuFeaturesState gCpuFeatures;
void ResetCpuFeatures();

// Reads the CPUID feature flags: MMX (leaf 1, EDX bit 23) and, with it, 3DNow (leaf 0x80000001,
// EDX bit 31); SSSE3 (leaf 1, ECX bit 9); AVX2 (leaf 7, EBX bit 5) when OSXSAVE (leaf 1, ECX bit 27)
// is set and XCR0 enables the SSE and AVX state (bits 1 and 2). On processors without CPUID all
// stay false.
void DetectCpuFeatures();

}  // namespace glozmu
