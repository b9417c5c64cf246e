/*
 * Turns the driver's extension string into the flags and entry points of GlCaps. A name is checked
 * against the caller's hidden list first and then against the driver's list, and an extension's
 * entry point is looked up only after its name has passed both. The GL queries need a current
 * context, so ProbeGlCaps has to run after the display has opened.
 */
#include "gl/gl_probe.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdlib>

namespace glozmu {
namespace {

// Compares whole items between commas, spaces included: in "A, B" the second item is " B", which
// does not match "B". An empty list hides nothing.
bool InList(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (list.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool Listed(std::string_view name) {
  const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (text == nullptr || name.empty()) return false;
  const std::string_view all = text;
  // A hit may lie inside a longer name: "GL_EXT_texture" is also found at the start of
  // "GL_EXT_texture3D", where the next character is neither a space nor the end. The search then
  // goes on one character later.
  for (size_t at = all.find(name); at != std::string_view::npos; at = all.find(name, at + 1)) {
    const bool startsWord = at == 0 || all[at - 1] == ' ';
    const size_t end = at + name.size();
    if (startsWord && (end == all.size() || all[end] == ' ')) return true;
  }
  return false;
}

void* Address(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// GLX hands out an address for any name, so an entry point only counts when its extension is listed.
template <typename Proc>
Proc EntryPoint(std::string_view hidden, const char* extension, const char* name) {
  if (!ExtensionAvailable(extension, hidden)) return nullptr;
  return reinterpret_cast<Proc>(Address(name));
}

}  // namespace

bool ExtensionAvailable(std::string_view name, std::string_view hidden) {
  return !InList(hidden, name) && Listed(name);
}

bool ProbeGlCaps(GlCaps& caps, std::string_view hidden) {
  const auto available = [&](const char* name) { return ExtensionAvailable(name, hidden); };
  caps.lockArrays = EntryPoint<LockArraysProc>(hidden, "GL_EXT_compiled_vertex_array", "glLockArraysEXT");
  caps.unlockArrays = EntryPoint<UnlockArraysProc>(hidden, "GL_EXT_compiled_vertex_array", "glUnlockArraysEXT");
  // Both entry points are required, so code that locks arrays can also unlock them.
  caps.lockArraysSupported = caps.lockArrays != nullptr && caps.unlockArrays != nullptr;
  caps.clientActiveTexture =
      EntryPoint<ActiveTextureProc>(hidden, "GL_ARB_multitexture", "glClientActiveTextureARB");
  caps.activeTexture = EntryPoint<ActiveTextureProc>(hidden, "GL_ARB_multitexture", "glActiveTextureARB");
  caps.multitextureSupported = caps.clientActiveTexture != nullptr && caps.activeTexture != nullptr;

  caps.envCombineSupported = available("GL_EXT_texture_env_combine") || available("GL_ARB_texture_env_combine");
  caps.envAddSupported = available("GL_EXT_texture_env_add") || available("GL_ARB_texture_env_add");
  caps.separateSpecularSupported = available("GL_EXT_separate_specular_color");
  // "GL_SGI_texture_edge_clamp" was never a real name; drivers list the SGIS one.
  caps.edgeClampSupported = available("GL_EXT_texture_edge_clamp") || available("GL_SGI_texture_edge_clamp") ||
                            available("GL_SGIS_texture_edge_clamp");
  caps.dot3Supported = available("GL_EXT_texture_env_dot3") || available("GL_ARB_texture_env_dot3");
  // Separate stencil is core from 2.0 on and has no extension name of its own to look for.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // atoi stops at the first character that is no digit, so "4.6.0" gives 4. When the test fails,
  // the field keeps the value the caller passed in.
  if (version != nullptr && std::atoi(version) >= 2 && !InList(hidden, "GL_VERSION_2_0"))
    caps.stencilOpSeparate = reinterpret_cast<StencilOpSeparateProc>(Address("glStencilOpSeparate"));
  if (available("GL_EXT_stencil_wrap"))
    caps.activeStencilFace =
        EntryPoint<ActiveStencilFaceProc>(hidden, "GL_EXT_stencil_two_side", "glActiveStencilFaceEXT");

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // A driver limit of 16384 becomes 2048, while 1024 stays 1024.
  caps.maxTextureSize = std::min<GLint>(maxSize, 2048);
  return available("GL_ARB_texture_compression");
}

}  // namespace glozmu
