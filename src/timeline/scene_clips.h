// The "SCENE3D" clip family: renders the script's 3D scenes and animates them from the timeline
// (fog, active camera, light colours and flare sizes, particle emitters, fur, object copies and
// mesh distortions). Scenes match when the NAME text occurs in their name; within them objects,
// lights and particle systems when the second name occurs in their upper-cased name, cameras only
// when their upper-cased name equals it. Both texts carry over to later clips of the same call.
#pragma once

#include "timeline/executor.h"
#include "project/sequencer_project.h"

namespace glozmu {

// Performs the clip's command ("RENDER", "FOG", "CAM", "LIGHT", "PARSYS", "OBJ", "FUR", "OBJCOPY",
// "OBJDISTORT"); other commands do nothing.
void PerformSceneClip(const Track& track, const Clip& clip, ExecutorState& state);

}  // namespace glozmu
