/*
 * Defines the shared display state, reset by assigning a freshly value-initialised one.
 */
#include "image/gl_caps.h"

namespace glozmu {

DisplayState gDisplay;

void ResetDisplayState() { gDisplay = DisplayState{}; }

}  // namespace glozmu
