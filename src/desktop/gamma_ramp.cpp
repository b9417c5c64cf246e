/*
 * Reads, writes, saves and restores the screen's gamma ramps. ReadRamps collects them into a local
 * FoundRamps, through RandR for each CRTC or VidMode for the whole screen; SaveGammaRamp moves the
 * result into gGammaRamp and gives the guardian a copy, while ReadGammaRamp only converts it.
 * Callers see 256 entries per colour, but the saved ramps keep their own sizes, so
 * RestoreGammaRamp can write them back unchanged.
 */
#include "desktop/gamma_ramp.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <algorithm>

#include "desktop/desktop_guardian.h"
#include "desktop/x_connection.h"

namespace glozmu {

GammaRampState gGammaRamp;

// Drops the saved ramps and also returns the VidMode preference to its default.
void ResetGammaRamp() { gGammaRamp = GammaRampState{}; }

namespace {

// Holds a read's result apart from gGammaRamp, so that a plain or failed read can't disturb the
// saved ramps.
struct FoundRamps {
  std::vector<SavedCrtcRamp> ramps;
  bool throughVidMode = false;
};

// Picks the nearest entry at or below, without blending. For size 4096 each ramp entry is repeated
// 16 times: 0 to 15 take ramp[0], 4095 takes ramp[255].
std::vector<uint16_t> Resample(const std::array<uint16_t, 256>& ramp, int size) {
  std::vector<uint16_t> out(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) out[i] = ramp[static_cast<size_t>(int64_t(i) * 256 / size)];
  return out;
}

// Values must not be empty. Out of 4096 values every 16th is read, the last being values[4080].
void ToRamp256(const std::vector<uint16_t>& values, std::array<uint16_t, 256>& out) {
  const int64_t size = static_cast<int64_t>(values.size());
  for (int i = 0; i < 256; ++i) out[i] = values[static_cast<size_t>(i * size / 256)];
}

// CRTCs with a ramp size of 0 are left out, so callers can resample to the size without dividing
// by zero.
std::vector<RRCrtc> GammaCrtcs(Display* dpy) {
  std::vector<RRCrtc> crtcs;
  if (!HasRandr12(dpy)) return crtcs;
  XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy));
  if (resources == nullptr) return crtcs;
  for (int i = 0; i < resources->ncrtc; ++i)
    if (XRRGetCrtcGammaSize(dpy, resources->crtcs[i]) > 0) crtcs.push_back(resources->crtcs[i]);
  XRRFreeScreenResources(resources);
  return crtcs;
}

// Size must equal the CRTC's ramp size and the length of each array. If the allocation fails, the
// CRTC keeps its ramp.
void WriteCrtc(Display* dpy, RRCrtc crtc, const uint16_t* red, const uint16_t* green, const uint16_t* blue,
               int size) {
  XRRCrtcGamma* gamma = XRRAllocGamma(size);
  if (gamma == nullptr) return;
  std::copy(red, red + size, gamma->red);
  std::copy(green, green + size, gamma->green);
  std::copy(blue, blue + size, gamma->blue);
  XRRSetCrtcGamma(dpy, crtc, gamma);
  XRRFreeGamma(gamma);
}

bool ReadThroughRandr(Display* dpy, FoundRamps& found) {
  for (RRCrtc crtc : GammaCrtcs(dpy)) {
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(dpy, crtc);
    if (gamma == nullptr || gamma->size <= 0) {
      if (gamma) XRRFreeGamma(gamma);
      continue;
    }
    const size_t size = static_cast<size_t>(gamma->size);
    // The vectors copy the values, which XRRFreeGamma releases right after.
    found.ramps.push_back({crtc,
                           {gamma->red, gamma->red + size},
                           {gamma->green, gamma->green + size},
                           {gamma->blue, gamma->blue + size}});
    XRRFreeGamma(gamma);
  }
  found.throughVidMode = false;
  return !found.ramps.empty();
}

// The older screen-wide ramp; servers without per-CRTC ramps may still have it.
bool ReadThroughVidMode(Display* dpy, FoundRamps& found) {
  int size = 0;
  const int screen = DefaultScreen(dpy);
  if (!HasVidMode(dpy) || !XF86VidModeGetGammaRampSize(dpy, screen, &size) || size <= 0) return false;
  SavedCrtcRamp ramp;
  ramp.red.resize(size);
  ramp.green.resize(size);
  ramp.blue.resize(size);
  if (!XF86VidModeGetGammaRamp(dpy, screen, size, ramp.red.data(), ramp.green.data(), ramp.blue.data()))
    return false;
  // Reached only after a complete read, so a failed VidMode attempt leaves found unchanged for the
  // RandR attempt that may follow. The ramp's crtc keeps its default.
  found.ramps.assign(1, std::move(ramp));
  found.throughVidMode = true;
  return true;
}

// The first interface that yields a ramp wins: VidMode if preferred, then RandR, then VidMode as
// the last resort.
bool ReadRamps(FoundRamps& found) {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr) return false;
  return (gGammaRamp.preferVidMode && ReadThroughVidMode(dpy, found)) || ReadThroughRandr(dpy, found) ||
         ReadThroughVidMode(dpy, found);
}

bool FirstAs256(const std::vector<SavedCrtcRamp>& ramps, GammaRamp& ramp) {
  if (ramps.empty()) return false;
  const SavedCrtcRamp& first = ramps.front();
  ToRamp256(first.red, ramp.red);
  ToRamp256(first.green, ramp.green);
  ToRamp256(first.blue, ramp.blue);
  return true;
}

// Resamples for each CRTC separately, as their ramp sizes may differ. False, when no CRTC has a
// ramp, sends WriteGammaRamp on to VidMode.
bool WriteThroughRandr(Display* dpy, const GammaRamp& ramp) {
  bool written = false;
  for (RRCrtc crtc : GammaCrtcs(dpy)) {
    const int size = XRRGetCrtcGammaSize(dpy, crtc);
    const auto red = Resample(ramp.red, size), green = Resample(ramp.green, size),
               blue = Resample(ramp.blue, size);
    WriteCrtc(dpy, crtc, red.data(), green.data(), blue.data(), size);
    written = true;
  }
  return written;
}

bool WriteThroughVidMode(Display* dpy, const GammaRamp& ramp) {
  int size = 0;
  const int screen = DefaultScreen(dpy);
  if (!HasVidMode(dpy) || !XF86VidModeGetGammaRampSize(dpy, screen, &size) || size <= 0) return false;
  auto red = Resample(ramp.red, size), green = Resample(ramp.green, size), blue = Resample(ramp.blue, size);
  return XF86VidModeSetGammaRamp(dpy, screen, size, red.data(), green.data(), blue.data());
}

}  // namespace

bool SaveGammaRamp(GammaRamp& saved) {
  FoundRamps found;
  // On failure the ramps of an earlier save stay in place.
  if (!ReadRamps(found)) return false;
  gGammaRamp.saved = std::move(found.ramps);
  gGammaRamp.savedThroughVidMode = found.throughVidMode;
  // Comes after both fields are set, because the guardian's copy is encoded from gGammaRamp
  // itself.
  GuardSavedState(GuardedPart::kGammaRamp);
  return FirstAs256(gGammaRamp.saved, saved);
}

bool ReadGammaRamp(GammaRamp& ramp) {
  FoundRamps found;
  return ReadRamps(found) && FirstAs256(found.ramps, ramp);
}

bool WriteGammaRamp(const GammaRamp& ramp) {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr) return false;
  bool written = gGammaRamp.preferVidMode && WriteThroughVidMode(dpy, ramp);
  // If the preferred VidMode write failed, RandR is tried next.
  if (!written) written = WriteThroughRandr(dpy, ramp) || WriteThroughVidMode(dpy, ramp);
  XSync(dpy, False);
  return written;
}

void PreferVidModeGamma(bool prefer) { gGammaRamp.preferVidMode = prefer; }

// Also runs in the guardian, on the ramps it was sent. The ramps stay saved afterwards.
void RestoreGammaRamp() {
  Display* dpy = DesktopConnection();
  if (dpy == nullptr || gGammaRamp.saved.empty()) return;
  for (SavedCrtcRamp& ramp : gGammaRamp.saved) {
    const int size = static_cast<int>(ramp.red.size());
    // The ramps go back through the interface they were read with; a VidMode ramp names no CRTC to
    // write to.
    if (gGammaRamp.savedThroughVidMode) {
      XF86VidModeSetGammaRamp(dpy, DefaultScreen(dpy), size, ramp.red.data(), ramp.green.data(),
                              ramp.blue.data());
    } else {
      WriteCrtc(dpy, ramp.crtc, ramp.red.data(), ramp.green.data(), ramp.blue.data(), size);
    }
  }
  // Waits until the server has handled the requests; otherwise they could still sit in Xlib's
  // buffer when the process ends.
  XSync(dpy, False);
}

}  // namespace glozmu
