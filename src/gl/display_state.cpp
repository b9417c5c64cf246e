/*
 * Holds the one shared DisplayState and puts back its defaults.
 */
#include "gl/display_state.h"

namespace glozmu {

DisplayState gDisplay;

void ResetDisplayState() { gDisplay = DisplayState{}; }

}  // namespace glozmu
