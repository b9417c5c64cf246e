/*
 * Holds the run-wide engine values; the reset restores the defaults first, because that clears the
 * light table it then fills.
 */
#include "render/engine_globals.h"

namespace glozmu {

EngineGlobals gEngine;

void ResetEngineGlobals() {
  gEngine = EngineGlobals{};
  for (int i = 0; i < kMaxSceneLights; ++i) gEngine.glLightIds[size_t(i)] = GLenum(GL_LIGHT0 + i);
}

}  // namespace glozmu
