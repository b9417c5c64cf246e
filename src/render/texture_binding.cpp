/*
 * Binds a texture and sets the active unit's environment mode, which outlasts the binding.
 */
#include "render/texture_binding.h"

#include <GL/gl.h>

namespace glozmu {

void BindTextureWithEnvMode(int32_t texture, int32_t envMode) {
  glBindTexture(GL_TEXTURE_2D, GLuint(texture));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
}

}  // namespace glozmu
