// The timeline executor: one frame number becomes drawing. Layers are walked in ascending order;
// every enabled track that holds the frame performs all its clips with parameters evaluated at the
// track's local time. The grab clip calls back in for a layer range rendered into a texture.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <span>
#include <string>

#include "project/sequencer_project.h"

namespace glozmu {

// Values of the "GL" commands; each command keeps its own, carried from clip to clip of one call.
struct GlClipSlots {
  float polyRed = 0, polyGreen = 0, polyBlue = 0, polyAlpha = 0;      // FULLSCREENPOLY
  float clearRed = 0, clearGreen = 0, clearBlue = 0, clearAlpha = 0;  // CLEARCOLOR
  float stateValue = 0;                                               // STATE
  float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;          // VIEWPORT
  std::string grabName;                                               // GRAB
  float grabWidth = 0, grabHeight = 0, grabTime = 0, grabFirst = 0, grabLast = 0;
  GLuint grabTexture = 0;
};

// Working state of one executor call, fresh for every call (nested ones too).
struct ExecutorState {
  std::string nameText;
  std::string secondNameText;
  int32_t currentLocal = 0;
  int32_t previousLocal = 0;
  bool viewportOverride = false;
  GLint savedViewport[4] = {0, 0, 0, 0};
  GlClipSlots gl;
};

// Where a command stores the parameter given under a keyword.
enum class SlotKind { kText, kFloat, kInteger, kBoolean };
struct ParameterSlot {
  const char* keyword;
  SlotKind kind;
  void* target;  // std::string, float, int32_t or bool
};

// Walks the clip's parameters in order and stores each one whose name is a keyword of `slots`
// (numbers evaluated at the current local time; a keyword given twice keeps the later value).
void FillSlots(const Clip& clip, const Track& track, const ExecutorState& state,
               std::span<const ParameterSlot> slots);

// The frame loop calls (project, currentFrame, previousFrame, true, 0, 63). A top-level call ends
// by putting back a known OpenGL state; nested calls leave what their clips set.
void TimelineExecutor(SequencerProject& project, int32_t currentFrame, int32_t previousFrame, bool topLevel,
                      int32_t firstLayer, int32_t lastLayer);

}  // namespace glozmu
