// The launcher's outcome: its choices become the settings, and the display opens in the chosen
// mode.
#pragma once

namespace glozmu {

// Shows the launcher, stores its choices in the settings and opens the display. False when the
// launcher window could not be made (nothing was opened).
bool RunLauncher(unsigned displayFlags);

}  // namespace glozmu
