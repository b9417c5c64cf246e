// Staged loading: each display call during loading does at most one parsing step behind a loading
// screen whose progress row grows by one picture, while the loading module fades out. The
// fifteenth call ends loading and starts the soundtrack in sync.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <optional>

namespace glozmu {

struct LoadingState {
  bool active = true;         // until the soundtrack starts
  uint32_t step = 0;          // loading calls made so far
  GLuint pictureTexture = 0;  // the progress row's picture
};
extern LoadingState gLoading;
void ResetLoading();

// One loading call of the display callback (which swaps afterwards).
void LoadingStep();

// Clears, draws the title, credits and progress row, and counts the call.
void DrawLoadingScreen();

// Stops the loading music, releases what only loading needed, applies the start time and
// starts the soundtrack at the show's start frame.
void FinishLoading();

// Master volume of the loading module at a step: 255 down to 18 over the first 14 steps, then 0.
int32_t LoadingVolume(uint32_t step);

// The show's start frame: the command line's start time in seconds, when given, as a frame
// (R(seconds × 60), extended precision); one at or past the end frame, or negative, starts at 0.
int32_t StartFrame(std::optional<long double> startSeconds, int32_t projectStart, int32_t endFrame);

}  // namespace glozmu
