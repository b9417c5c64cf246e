// The X desktop's gamma ramp: read, set, and given back exactly as it was found.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace glozmu {

// 256 entries per colour, as the engine computes them.
struct GammaRamp {
  std::array<uint16_t, 256> red{};
  std::array<uint16_t, 256> green{};
  std::array<uint16_t, 256> blue{};
};

// A ramp as found, in its own size: one per CRTC, or one for the screen through VidMode.
struct SavedCrtcRamp {
  uint64_t crtc = 0;  // RandR CRTC; unused through VidMode
  std::vector<uint16_t> red, green, blue;
};

struct GammaRampState {
  std::vector<SavedCrtcRamp> saved;  // what SaveGammaRamp found, for an exact restore
  bool savedThroughVidMode = false;
  bool preferVidMode = false;  // see PreferVidModeGamma
};
extern GammaRampState gGammaRamp;
void ResetGammaRamp();

// Reads the screen's ramp (first CRTC, resampled to 256 entries), keeps every CRTC's own ramp for
// RestoreGammaRamp and hands them to the desktop guardian. False when the display has no ramp.
bool SaveGammaRamp(GammaRamp& saved);
// The screen's ramp now (first CRTC, resampled to 256 entries), without keeping it.
bool ReadGammaRamp(GammaRamp& ramp);
// Sets the ramp on every CRTC (resampled to each CRTC's size).
bool WriteGammaRamp(const GammaRamp& ramp);
// Gives back what SaveGammaRamp found, exactly.
void RestoreGammaRamp();
// Full screen through GLUT switches modes with VidMode; a RandR ramp change would make the server
// set the CRTC's RandR mode again and undo the switch, so the ramp goes through VidMode then.
void PreferVidModeGamma(bool prefer);

}  // namespace glozmu
