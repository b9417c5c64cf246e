// What the OpenGL implementation offers, asked once right after the display opens. Textures,
// materials and the renderer choose their filters, formats and paths from it.
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace glozmu {

using LockArraysProc = void (*)(GLint first, GLsizei count);
using UnlockArraysProc = void (*)();
using ActiveTextureProc = void (*)(GLenum texture);

struct GlCaps {
  bool hardwareAccelerated = true;                 // vendor is not the unaccelerated software renderer
  GLenum mipmapFilter = GL_LINEAR_MIPMAP_NEAREST;  // GL_LINEAR_MIPMAP_LINEAR when trilinear is chosen
  GLenum plainFilter = GL_LINEAR;                  // GL_NEAREST without acceleration
  bool lockArraysSupported = false;
  LockArraysProc lockArrays = nullptr;      // glLockArraysEXT
  UnlockArraysProc unlockArrays = nullptr;  // glUnlockArraysEXT
  bool multitextureSupported = false;
  ActiveTextureProc clientActiveTexture = nullptr;  // glClientActiveTextureARB
  ActiveTextureProc activeTexture = nullptr;        // glActiveTextureARB
  bool envCombineSupported = false;
  bool envAddSupported = false;
  bool separateSpecularSupported = false;
  bool compressionEnabled = false;  // chosen in the launcher and offered by the driver
  bool edgeClampSupported = false;
  bool dot3Supported = false;
  int32_t maxTextureSize = 2048;  // the driver's limit, at most 2048
};

// The one record, filled by the capability check and only read afterwards.
inline GlCaps glCaps;

}  // namespace glozmu
