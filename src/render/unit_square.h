// Drawing in the unit square of the viewport (0..1 across, y upwards) over whatever the matrices
// hold: both are pushed, and popped again afterwards with the model-view matrix current.
#pragma once

namespace glozmu {

void PushUnitSquare();
void PopUnitSquare();
// The whole unit square as one counter-clockwise triangle strip (no matrices touched).
void DrawUnitSquare();

}  // namespace glozmu
