// The "SPRITE" and "MOVELIST" clip families: draw, move, recolour and distort the script's
// sprites, and run the pixel planes (draw into them, warp and upload, rebuild their tables).
#pragma once

#include "timeline/executor.h"
#include "project/sequencer_project.h"

namespace glozmu {

// Performs the clip's command on every sprite whose name contains the clip's NAME text; other
// commands do nothing.
void PerformSpriteClip(const Track& track, const Clip& clip, ExecutorState& state);

// Performs the clip's command on every plane whose name contains the clip's NAME text.
void PerformMoveListClip(const Track& track, const Clip& clip, ExecutorState& state);

}  // namespace glozmu
