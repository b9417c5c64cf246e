// Size of the current GLUT window (or game-mode screen) for code below the start-up layer.
#pragma once

#include <cstdint>

namespace glozmu {

int32_t CurrentWindowWidth();
int32_t CurrentWindowHeight();

}  // namespace glozmu
