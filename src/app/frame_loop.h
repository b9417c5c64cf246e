// The frame loop: GLUT's display, reshape, idle and keyboard callbacks, and the one object they
// share. Each display call during loading runs one loading step; after it, each call waits for the
// music to reach a new frame, runs the timeline for it and swaps.
#pragma once

#include <cstdint>
#include <string>

#include "app/frame_stats.h"
#include "project/sequencer_project.h"

namespace glozmu {

struct FrameLoopState {
  SequencerProject project;  // the show
  int32_t currentFrame = 0;
  int32_t previousFrame = 0;
  int32_t fpsStartMs = 0;  // where the current frame-rate measurement began
  int32_t fpsFrames = 0;   // frames drawn since then
  int32_t framesDrawn = 0;
  bool overlayVisible = false;  // statistics overlay, toggled with `d`
  bool reshapePending = false;  // the window changed size since the last drawn frame
  int32_t barClearFrames = 0;   // frames on which the letterbox bars are still to be cleared
  std::string statusText;       // the current frame rate as shown, at most 255 characters
  int32_t captureLastFrame = 0;
  FrameStats stats;
};
extern FrameLoopState gFrameLoop;
void ResetFrameLoop();

void DisplayFrame();
void Reshape(int width, int height);
void Idle();
// Escape ends the program, `d` toggles the overlay; every other key is ignored.
void KeyboardHandler(unsigned char key, int x, int y);

// Clears the letterbox bars above and below the picture and leaves the scissor box on the picture.
void ClearLetterboxBars(int width, int height);

// Exit action of --stats: the statistics lines on stderr, then one per stretch between the
// project's markers.
void PrintFrameStats();

}  // namespace glozmu
