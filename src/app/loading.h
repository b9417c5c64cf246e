// Staged loading: each display call during loading does at most one parsing step behind a loading
// screen whose progress row grows by one picture, while the loading module fades out. The
// fifteenth call ends loading and starts the soundtrack in sync.
#pragma once

#include <cstdint>

namespace glozmu {

inline uint32_t loadingStep = 0;  // loading calls made so far

// One loading call of the display callback (which swaps afterwards).
void LoadingStep();

// Clears, draws the title, credits and progress row, and counts the call.
void DrawLoadingScreen();

// Stops the loading music, releases what only loading needed, applies the start time and
// starts the soundtrack at the show's start frame.
void FinishLoading();

// Master volume of the loading module at a step: 255 down to 18 over the first 14 steps, then 0.
int32_t LoadingVolume(uint32_t step);

}  // namespace glozmu
