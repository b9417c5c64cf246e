// The music stream is the show's only clock: this module starts the sound, turns the stream
// position into timeline frames and owns the GLUT display, reshape and idle callbacks.
#pragma once

#include <cstdint>

#include "timeline/sequencer_project.h"

namespace glozmu {

// Stream milliseconds and frames at 60 per second, both ways rounded to nearest, ties to even.
struct FrameClock {
  static int32_t Frame(int64_t ms);
  static int32_t Ms(int32_t frame);
};

// Frame state of the show.
inline int32_t currentFrame = 0;
inline int32_t previousFrame = 0;
inline int32_t fpsStartMs = 0;
inline int32_t fpsFrames = 0;
inline int32_t framesDrawn = 0;
inline int32_t streamLengthMs = 0;
inline bool loadingActive = true;
inline SequencerProject showProject;

// Sound system, soundtrack stream and the loading module; a failure shows its box and ends.
void StartSound();
// Spectrum on, soundtrack playing.
void StartMusic();
// Waits until the stream plays, seeks it to ms and waits until it reports a position above 0.
void SyncStreamTo(int32_t ms);
// Exit action: closes the stream, then the sound system.
void CloseSound();

// The loading module: its master volume while loading fades it, and its end.
void SetLoadingModuleVolume(int32_t volume);
void StopLoadingModule();
// Capture draws the frames asked for: the start frame moves to just before the first.
void ApplyCaptureRange();

// Opens the archive and makes the loading picture (start-up steps 8 and 9).
void OpenShowData();

void DisplayFrame();
void Reshape(int width, int height);
void Idle();

// One pass of spectrum smoothing: level = level × 0.666 + raw, per drawn frame.
void SmoothSpectrum(const float* raw);
void ClearSmoothedSpectrum();

// Frame statistics for --stats: frames drawn and skipped, and the engine's CPU time per frame
// outside the wait for the clock.
struct FrameStats {
  int64_t drawn = 0;
  int64_t skipped = 0;
  double workSeconds = 0;  // thread CPU time from the clock read to the swap
  double waitSeconds = 0;  // thread CPU time spent spinning on the clock
};
inline FrameStats frameStats;

// Clears the letterbox bars above and below the picture and leaves the scissor box on the picture.
void ClearLetterboxBars(int width, int height);

}  // namespace glozmu
