/*
 * Lists video modes, reads, changes and puts back gamma ramps, and suspends the screen saver, all
 * over one X connection that is opened on first use. Gamma goes through RandR, CRTC by CRTC, with
 * VidMode's single screen-wide ramp as the fallback, or as the first choice after
 * PreferVidModeGamma(true). Saving fills variables at file level that the restore functions read,
 * so a restore has an effect only after its save.
 */
#include "desktop/desktop_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <algorithm>

namespace glozmu {
namespace {

Display* display = nullptr;

// A failed open is not remembered, so the next call tries again. Once open, the same connection
// serves every caller.
Display* Connection() {
  if (display == nullptr) display = XOpenDisplay(nullptr);
  return display;
}

// Depth counts the meaningful bits, the pixmap format the bits a pixel occupies. Without a format
// for the screen's depth, the depth itself is returned.
int BitsPerPixel(Display* dpy) {
  const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
  int count = 0;
  int bits = depth;
  if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    XFree(formats);
  }
  return bits;
}

// CRTCs and their gamma ramps came with RandR 1.2, so 1.1 fails this test while 1.2 and 2.0 pass.
bool HasRandr(Display* dpy) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XRRQueryExtension(dpy, &event, &error) && XRRQueryVersion(dpy, &major, &minor) &&
         (major > 1 || minor >= 2);
}

// Ramps as found, one per CRTC (or one for the screen through VidMode), for an exact restore.
struct SavedRamp {
  // Stays 0 for a VidMode ramp, which belongs to the screen and not to a CRTC.
  RRCrtc crtc = 0;
  std::vector<uint16_t> red, green, blue;
};
std::vector<SavedRamp> savedRamps;
// Tells which interface savedRamps came from; the restore must use the same one, because only
// RandR ramps carry a CRTC.
bool savedThroughVidMode = false;
bool preferVidModeGamma = false;

// Each output entry takes the ramp entry at or below its position, without blending. For size
// 1024, entries 4 to 7 all take ramp[1], and entry 1023 takes ramp[255]. Size 256 copies the ramp
// unchanged.
std::vector<uint16_t> Resample(const std::array<uint16_t, 256>& ramp, int size) {
  std::vector<uint16_t> out(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) out[i] = ramp[static_cast<size_t>(int64_t(i) * 256 / size)];
  return out;
}

// The reverse of Resample; size must be above 0. From 1024 values, entry 1 reads values[4] and
// entry 255 reads values[1020].
void ToRamp256(const uint16_t* values, int size, std::array<uint16_t, 256>& out) {
  for (int i = 0; i < 256; ++i) out[i] = values[static_cast<size_t>(int64_t(i) * size / 256)];
}

// An empty list stands for every failure (no RandR 1.2, no resources, no CRTC with a ramp), which
// makes the callers report failure and VidMode get its turn.
std::vector<RRCrtc> GammaCrtcs(Display* dpy) {
  std::vector<RRCrtc> crtcs;
  if (!HasRandr(dpy)) return crtcs;
  XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy));
  if (resources == nullptr) return crtcs;
  for (int i = 0; i < resources->ncrtc; ++i)
    if (XRRGetCrtcGammaSize(dpy, resources->crtcs[i]) > 0) crtcs.push_back(resources->crtcs[i]);
  XRRFreeScreenResources(resources);
  return crtcs;
}

// Each array must hold size entries, and size must be the CRTC's own ramp size.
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

// Appends to savedRamps, so the caller clears it first. A CRTC whose ramp can't be read is
// skipped, and one readable ramp is enough for success.
bool SaveThroughRandr(Display* dpy) {
  for (RRCrtc crtc : GammaCrtcs(dpy)) {
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(dpy, crtc);
    if (gamma == nullptr || gamma->size <= 0) {
      if (gamma) XRRFreeGamma(gamma);
      continue;
    }
    const size_t size = static_cast<size_t>(gamma->size);
    savedRamps.push_back({crtc,
                          {gamma->red, gamma->red + size},
                          {gamma->green, gamma->green + size},
                          {gamma->blue, gamma->blue + size}});
    XRRFreeGamma(gamma);
  }
  return !savedRamps.empty();
}

// The older screen-wide ramp; servers without per-CRTC ramps may still have it.
bool SaveThroughVidMode(Display* dpy) {
  int size = 0;
  const int screen = DefaultScreen(dpy);
  if (!XF86VidModeGetGammaRampSize(dpy, screen, &size) || size <= 0) return false;
  SavedRamp ramp;
  ramp.red.resize(size);
  ramp.green.resize(size);
  ramp.blue.resize(size);
  if (!XF86VidModeGetGammaRamp(dpy, screen, size, ramp.red.data(), ramp.green.data(), ramp.blue.data()))
    return false;
  // Cleared only once the whole ramp has been read, so a failure above leaves savedRamps as it
  // was.
  savedRamps.clear();
  savedRamps.push_back(std::move(ramp));
  return true;
}

// True means that a CRTC with a ramp was found; the RandR call itself returns no result.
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
  if (!XF86VidModeGetGammaRampSize(dpy, screen, &size) || size <= 0) return false;
  auto red = Resample(ramp.red, size), green = Resample(ramp.green, size), blue = Resample(ramp.blue, size);
  return XF86VidModeSetGammaRamp(dpy, screen, size, red.data(), green.data(), blue.data());
}

int savedTimeout = 0, savedInterval = 0, savedBlanking = 0, savedExposures = 0;
bool screenSaverSaved = false;

}  // namespace

std::vector<DisplayMode> ListDisplayModes() {
  std::vector<DisplayMode> modes;
  Display* dpy = Connection();
  if (dpy == nullptr) return modes;
  const int bits = BitsPerPixel(dpy);
  if (HasRandr(dpy)) {
    if (XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy))) {
      for (int i = 0; i < resources->nmode; ++i)
        modes.push_back({int(resources->modes[i].width), int(resources->modes[i].height), bits});
      XRRFreeScreenResources(resources);
    }
  }
  // With a display the list is therefore never empty, even without RandR 1.2.
  if (modes.empty()) modes.push_back(CurrentDisplayMode());
  return modes;
}

DisplayMode CurrentDisplayMode() {
  Display* dpy = Connection();
  if (dpy == nullptr) return {};
  const int screen = DefaultScreen(dpy);
  return {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen), BitsPerPixel(dpy)};
}

// The list is fetched anew on each call. With three modes, 0 to 2 pick from it, while -1 and 3
// give the current mode.
DisplayMode DisplayModeAt(int index) {
  const std::vector<DisplayMode> modes = ListDisplayModes();
  if (index < 0 || static_cast<size_t>(index) >= modes.size()) return CurrentDisplayMode();
  return modes[static_cast<size_t>(index)];
}

bool SaveGammaRamp(GammaRamp& saved) {
  Display* dpy = Connection();
  if (dpy == nullptr) return false;
  // SaveThroughRandr appends, so ramps from an earlier save would otherwise be written back too.
  savedRamps.clear();
  savedThroughVidMode = preferVidModeGamma && SaveThroughVidMode(dpy);
  // Runs when VidMode wasn't preferred or didn't answer; VidMode is then asked only if RandR
  // yields no ramp.
  if (!savedThroughVidMode && !SaveThroughRandr(dpy)) savedThroughVidMode = SaveThroughVidMode(dpy);
  if (savedRamps.empty()) return false;
  const SavedRamp& first = savedRamps.front();
  const int size = static_cast<int>(first.red.size());
  ToRamp256(first.red.data(), size, saved.red);
  ToRamp256(first.green.data(), size, saved.green);
  ToRamp256(first.blue.data(), size, saved.blue);
  return true;
}

// SaveGammaRamp overwrites the saved ramps and their origin, so both are copied first and put back
// afterwards, whether the read succeeded or not.
bool ReadGammaRamp(GammaRamp& ramp) {
  const std::vector<SavedRamp> kept = savedRamps;
  const bool keptVidMode = savedThroughVidMode;
  const bool read = SaveGammaRamp(ramp);
  savedRamps = kept;
  savedThroughVidMode = keptVidMode;
  return read;
}

bool WriteGammaRamp(const GammaRamp& ramp) {
  Display* dpy = Connection();
  if (dpy == nullptr) return false;
  bool written = preferVidModeGamma && WriteThroughVidMode(dpy, ramp);
  if (!written) written = WriteThroughRandr(dpy, ramp) || WriteThroughVidMode(dpy, ramp);
  XSync(dpy, False);
  return written;
}

void PreferVidModeGamma(bool prefer) { preferVidModeGamma = prefer; }

// Writes the ramps back at their original sizes, without resampling. The saved copy is kept, so
// the call can be repeated; with nothing saved the loop does nothing.
void RestoreGammaRamp() {
  Display* dpy = Connection();
  if (dpy == nullptr) return;
  for (SavedRamp& ramp : savedRamps) {
    const int size = static_cast<int>(ramp.red.size());
    if (savedThroughVidMode) {
      XF86VidModeSetGammaRamp(dpy, DefaultScreen(dpy), size, ramp.red.data(), ramp.green.data(),
                              ramp.blue.data());
    } else {
      WriteCrtc(dpy, ramp.crtc, ramp.red.data(), ramp.green.data(), ramp.blue.data(), size);
    }
  }
  XSync(dpy, False);
}

bool ScreenSaverOn() {
  Display* dpy = Connection();
  if (dpy == nullptr) return false;
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  // In X a timeout of 0 means the screen saver is disabled.
  return timeout != 0;
}

bool SuspendScreenSaver() {
  Display* dpy = Connection();
  if (dpy == nullptr) return false;
  XGetScreenSaver(dpy, &savedTimeout, &savedInterval, &savedBlanking, &savedExposures);
  // Set even if the saver was already off; RestoreScreenSaver then writes the same zero timeout
  // back.
  screenSaverSaved = true;
  if (savedTimeout == 0) return false;
  XSetScreenSaver(dpy, 0, savedInterval, savedBlanking, savedExposures);
  XSync(dpy, False);
  return true;
}

void RestoreScreenSaver() {
  Display* dpy = Connection();
  if (dpy == nullptr || !screenSaverSaved) return;
  XSetScreenSaver(dpy, savedTimeout, savedInterval, savedBlanking, savedExposures);
  XSync(dpy, False);
}

}  // namespace glozmu
