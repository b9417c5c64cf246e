// The desktop guardian: a small process forked at start that holds a copy of everything the player
// changes on the desktop (display mode, gamma ramps, screen saver) and gives it back when the
// player ends without doing so itself, however it ends: a crash, SIGKILL, the OOM killer. It
// waits on its end of a socket whose other end only the player holds; the kernel closes that end
// with the process. A player that gave everything back itself says so first ("all given back"),
// and the guardian then leaves the desktop alone.
//
// The guardian keeps its own X connection and restores through the same desktop modules as the
// player, from the copies it was handed: the newest gamma ramps first, then the screen saver, then
// the display mode, as the player's exit actions do.
#pragma once

#include <cstdint>

namespace glozmu {

struct DesktopGuardianState {
  int pid = -1;     // the guardian process, until it has been waited for
  int socket = -1;  // the player's end; -1 when no guardian listens
};
extern DesktopGuardianState gDesktopGuardian;

// Forks the guardian. Call it at start, before any thread exists (the guardian runs on in a copy of
// this process) and before the desktop changes. False when it could not start: the player then
// runs without one, and only its exit actions give the desktop back.
bool StartDesktopGuardian();

// "All given back": the guardian ends without touching the desktop once the player has exited. The
// last exit action.
void DismissDesktopGuardian();

// What the desktop modules hand over, each as its module saved it.
enum class GuardedPart : uint32_t { kAllGivenBack = 0, kDisplayMode = 1, kGammaRamp = 2, kScreenSaver = 3 };

// Hands the guardian a copy of the part's saved state as its module holds it now; nothing when no
// guardian listens. Called by the desktop modules when they save what they are about to change.
void GuardSavedState(GuardedPart part);

// Dismisses a running guardian and waits for it to end.
void ResetDesktopGuardian();

}  // namespace glozmu
