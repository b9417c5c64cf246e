/*
 * Turns a frame number into drawing by handing clips to the performer of their family.
 * TimelineExecutor walks the layers upwards and, within a layer, the tracks and their clips in
 * stored order, so later clips work on the picture and OpenGL state that earlier ones left. One
 * ExecutorState travels through the whole walk and carries names, local times and the viewport
 * override from clip to clip. FillSlots is the shared step that moves clip parameters into a
 * command's variables.
 */
#include "timeline/executor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/rounding.h"
#include "project/parameter_curves.h"
#include "timeline/gl_clips.h"
#include "timeline/scene_clips.h"
#include "timeline/sprite_clips.h"

namespace glozmu {
namespace {

bool IsKnownFamily(const std::string& family) {
  return family == "SPRITE" || family == "MOVELIST" || family == "GL" || family == "SCENE3D";
}

// Depth function, blend factors and polygon stipple are not touched here, so a clip's change to
// them outlasts this reset.
void ResetTopLevelState(const ExecutorState& state) {
  if (state.viewportOverride)
    glViewport(state.savedViewport[0], state.savedViewport[1], state.savedViewport[2],
               state.savedViewport[3]);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

// The clip's parameters drive the loop, not the slots: a slot whose keyword the clip lacks keeps
// what its target held before, which lets values carry over between clips.
void FillSlots(const Clip& clip, const Track& track, const ExecutorState& state,
               std::span<const ParameterSlot> slots) {
  for (const ClipParameter& parameter : clip.params) {
    for (const ParameterSlot& slot : slots) {
      if (parameter.name != slot.keyword) continue;
      if (slot.kind == SlotKind::kText) {
        *static_cast<std::string*>(slot.target) = parameter.text;
        break;
      }
      const float value = EvaluateParameter(parameter, static_cast<uint32_t>(state.currentLocal),
                                            static_cast<uint32_t>(track.length));
      if (slot.kind == SlotKind::kFloat) *static_cast<float*>(slot.target) = value;
      if (slot.kind == SlotKind::kInteger) *static_cast<int32_t*>(slot.target) = RoundToInt32(value);
      if (slot.kind == SlotKind::kBoolean) *static_cast<bool*>(slot.target) = value != 0.0f;
      break;
    }
  }
}

void TimelineExecutor(SequencerProject& project, int32_t currentFrame, int32_t previousFrame, bool topLevel,
                      int32_t firstLayer, int32_t lastLayer) {
  // Past the end frame the call returns before the state reset too; the end frame itself still
  // draws.
  if (project.endFrame < currentFrame) return;
  ExecutorState state;
  // Layers nobody uses draw nothing: walking only the used ones keeps a grab's huge layer range
  // from spinning for billions of empty layers.
  int32_t lowestLayer = INT32_MAX;
  int32_t highestLayer = INT32_MIN;
  for (const Track& track : project.tracks) {
    lowestLayer = std::min(lowestLayer, track.layer);
    highestLayer = std::max(highestLayer, track.layer);
  }
  const int32_t from = std::max(firstLayer, lowestLayer);
  const int32_t to = std::min(lastLayer, highestLayer);
  // With no tracks, from is INT32_MAX and to is INT32_MIN, so the loop is skipped. The 64-bit
  // counter can step past a last layer of INT32_MAX without overflow.
  for (int64_t layer = from; layer <= to; ++layer) {
    for (Track& track : project.tracks) {
      if (!track.enabled || track.layer != layer) continue;
      // Both ends count: start 100 and length 50 hold frames 100 to 150.
      if (currentFrame < track.start || int64_t(currentFrame) > int64_t(track.start) + track.length) continue;
      for (Clip& clip : track.clips) {
        if (!IsKnownFamily(clip.family)) continue;
        state.currentLocal = LocalTime(track, currentFrame);
        state.previousLocal = LocalTime(track, previousFrame);
        if (clip.family == "GL") PerformGlClip(project, currentFrame, track, clip, state, topLevel);
        if (clip.family == "SPRITE") PerformSpriteClip(track, clip, state);
        if (clip.family == "MOVELIST") PerformMoveListClip(track, clip, state);
        if (clip.family == "SCENE3D") PerformSceneClip(track, clip, state);
      }
    }
  }
  if (topLevel) ResetTopLevelState(state);
}

}  // namespace glozmu
