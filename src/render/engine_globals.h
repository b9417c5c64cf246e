// The engine's run-wide values, set once at start-up among the module defaults: the OpenGL light
// each scene light uses, the fixed 4:3 projection and the far plane. The record tables below the
// renderer (scenes, terrains, materials) have resets of their own.
#pragma once

#include <GL/gl.h>

#include <array>

#include "mesh/scene_records.h"

namespace glozmu {

struct EngineGlobals {
  std::array<GLenum, kMaxSceneLights> glLightIds{};  // light i of a scene is GL_LIGHT0 + i
  bool fixedAspect = true;                           // the projection keeps the 1.3333 aspect
  float farPlane = kFarPlane;
};
extern EngineGlobals gEngine;

// Fills the light table and sets the view values.
void ResetEngineGlobals();

}  // namespace glozmu
