// Headless capture: every frame of the asked range drawn exactly once, in order, off a clock that
// moves only when a frame is done; each frame read back from the back buffer before the swap and
// written as DIR/000123.png, or as raw RGB rows (top row first) on stdout for ffmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

// The show draws the frames after its start frame: with --frames A:B the start frame moves to
// just before A, and the capture ends after B (else after the show's end frame).
void ApplyCaptureRange();

// The clock moves on to the frame after `drawnFrame`. Past the music's end there is no clock left:
// the capture ends there as the show would.
void AdvanceCaptureClock(int32_t drawnFrame);

// Writes the back buffer as the frame; a frame that cannot be written ends the program with 1.
void CaptureFrame(int32_t frame, int width, int height);

// RGB bytes of the back buffer, top row first.
std::vector<uint8_t> ReadBackBufferRgb(int width, int height);

// Writes one frame to target ("-" for stdout); false when it cannot be written.
bool WriteCaptureFrame(const std::string& target, int32_t frame, int width, int height,
                       const std::vector<uint8_t>& rgb);

// "000123.png"
std::string CaptureFileName(int32_t frame);

}  // namespace glozmu
