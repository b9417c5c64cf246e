// What the OpenGL implementation offers and how the display was opened, asked once right after
// the display opens. Textures, materials and the renderer choose their filters, formats and paths
// from it.
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace glozmu {

using LockArraysProc = void (*)(GLint first, GLsizei count);
using UnlockArraysProc = void (*)();
using ActiveTextureProc = void (*)(GLenum texture);
using StencilOpSeparateProc = void (*)(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass);
using ActiveStencilFaceProc = void (*)(GLenum face);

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
  // Two-sided stencil, for shadow volumes counted in one draw: OpenGL 2.0's separate stencil
  // (hidden as "GL_VERSION_2_0"), else GL_EXT_stencil_two_side with GL_EXT_stencil_wrap. Both
  // null: front and back faces are counted in two draws.
  StencilOpSeparateProc stencilOpSeparate = nullptr;  // glStencilOpSeparate
  ActiveStencilFaceProc activeStencilFace = nullptr;  // glActiveStencilFaceEXT
  int32_t maxTextureSize = 2048;                      // the driver's limit, at most 2048
};

// What start-up learned about the display, in one place: the capability check fills `caps` and
// the display opening the rest, right after the display opens; everything that makes textures or
// draws only reads it afterwards.
struct DisplayState {
  GlCaps caps;
  int32_t textureDepth = 0;  // launcher's choice: 0 driver default, 1 16-bit formats, 2 32-bit formats
  bool windowed = false;     // opened as a window (false in game mode)
};
extern DisplayState gDisplay;
void ResetDisplayState();

}  // namespace glozmu
