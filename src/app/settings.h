// The launcher's choices and the fixed view values; defaults hold until the launcher is confirmed
// (or the command line stands in for it).
#pragma once

#include <cstdint>

namespace glozmu {

struct Settings {
  bool fullscreen = false;
  int32_t textureCompression = 0;  // forced to 1 in debug mode
  int32_t trilinearFilter = 0;
  int32_t textureDepth = 0;  // 0 driver default, 1 16-bit formats, 2 32-bit formats
  int32_t soundDriver = 0;   // 0..3
  int32_t gammaChoice = 0;   // 0..3
  int32_t modeWidth = 0;
  int32_t modeHeight = 0;
  int32_t modeBits = 0;
  float aspectFactor = 1.0f;
  float fieldOfView = 45.0f;  // degrees
};
extern Settings gSettings;
void ResetSettings();

}  // namespace glozmu
