// Headless capture: each drawn frame read back from the back buffer before the swap and written as
// DIR/000123.png, or as raw RGB rows (top row first) on stdout for ffmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

// RGB bytes of the back buffer, top row first.
std::vector<uint8_t> ReadBackBufferRgb(int width, int height);

// Writes one frame to target ("-" for stdout); false when it cannot be written.
bool WriteCaptureFrame(const std::string& target, int32_t frame, int width, int height,
                       const std::vector<uint8_t>& rgb);

// "000123.png"
std::string CaptureFileName(int32_t frame);

}  // namespace glozmu
