#include "app/gl_capabilities.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "image/gl_caps.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

bool Hidden(std::string_view name) {
  const char* list = std::getenv("GLOZMU_HIDE_EXTENSIONS");
  if (list == nullptr) return false;
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    if (rest.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// GLX hands out an address for any name, so an entry point only counts when its extension is listed.
template <typename Proc>
Proc EntryPoint(const char* extension, const char* name) {
  if (!ExtensionAvailable(extension)) return nullptr;
  return reinterpret_cast<Proc>(glutGetProcAddress(name));
}

}  // namespace

bool ExtensionAvailable(const char* name) { return !Hidden(name) && glutExtensionSupported(name) != 0; }

bool IsUnacceleratedVendor(std::string_view vendor) { return vendor == "Microsoft Corporation"; }

TextureFilters ChooseTextureFilters(bool accelerated, bool trilinear) {
  if (!accelerated) return {GL_NEAREST, GL_NEAREST};
  return {GLenum(trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST), GL_LINEAR};
}

void CheckGlCapabilities() {
  GlCaps caps;
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  caps.hardwareAccelerated = !IsUnacceleratedVendor(vendor != nullptr ? vendor : "");
  if (!caps.hardwareAccelerated)
    ShowMessageBox(
        "This mode is not 3d-hardware-accelerated by your video card.\rPlease choose another mode in the "
        "Settings Screen.",
        "Warning", MessageIcon::kWarning);
  const TextureFilters filters =
      ChooseTextureFilters(caps.hardwareAccelerated, gSettings.trilinearFilter != 0);
  caps.mipmapFilter = filters.mipmap;
  caps.plainFilter = filters.plain;

  caps.lockArrays = EntryPoint<LockArraysProc>("GL_EXT_compiled_vertex_array", "glLockArraysEXT");
  caps.unlockArrays = EntryPoint<UnlockArraysProc>("GL_EXT_compiled_vertex_array", "glUnlockArraysEXT");
  caps.lockArraysSupported = caps.lockArrays != nullptr && caps.unlockArrays != nullptr;
  caps.clientActiveTexture = EntryPoint<ActiveTextureProc>("GL_ARB_multitexture", "glClientActiveTextureARB");
  caps.activeTexture = EntryPoint<ActiveTextureProc>("GL_ARB_multitexture", "glActiveTextureARB");
  caps.multitextureSupported = caps.clientActiveTexture != nullptr && caps.activeTexture != nullptr;

  caps.envCombineSupported =
      ExtensionAvailable("GL_EXT_texture_env_combine") || ExtensionAvailable("GL_ARB_texture_env_combine");
  caps.envAddSupported =
      ExtensionAvailable("GL_EXT_texture_env_add") || ExtensionAvailable("GL_ARB_texture_env_add");
  caps.separateSpecularSupported = ExtensionAvailable("GL_EXT_separate_specular_color");
  const bool compressionOffered = ExtensionAvailable("GL_ARB_texture_compression");
  caps.compressionEnabled = compressionOffered && gSettings.textureCompression != 0;
  // "GL_SGI_texture_edge_clamp" was never a real name; drivers list the SGIS one.
  caps.edgeClampSupported = ExtensionAvailable("GL_EXT_texture_edge_clamp") ||
                            ExtensionAvailable("GL_SGI_texture_edge_clamp") ||
                            ExtensionAvailable("GL_SGIS_texture_edge_clamp");
  caps.dot3Supported =
      ExtensionAvailable("GL_EXT_texture_env_dot3") || ExtensionAvailable("GL_ARB_texture_env_dot3");
  // Separate stencil is core from 2.0 on and has no extension name of its own to look for.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version != nullptr && std::atoi(version) >= 2 && !Hidden("GL_VERSION_2_0"))
    caps.stencilOpSeparate =
        reinterpret_cast<StencilOpSeparateProc>(glutGetProcAddress("glStencilOpSeparate"));
  if (ExtensionAvailable("GL_EXT_stencil_wrap"))
    caps.activeStencilFace =
        EntryPoint<ActiveStencilFaceProc>("GL_EXT_stencil_two_side", "glActiveStencilFaceEXT");

  if (gSettings.textureCompression != 0 && !compressionOffered)
    ShowMessageBox(
        "Texture Compression is not supported by your video card.\rPlease disable it in the Settings "
        "Screen.",
        "Warning", MessageIcon::kWarning);

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  caps.maxTextureSize = std::min<GLint>(maxSize, 2048);
  gDisplay.caps = caps;
  gDisplay.textureDepth = gSettings.textureDepth;
}

}  // namespace glozmu
