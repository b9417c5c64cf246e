/*
 * Works out what the renderer offers and which texture filters and compression follow from the
 * settings. The result is built in a local GlCaps and stored in gDisplay at the end. A GL context
 * must be current before CheckGlCapabilities runs.
 */
#include "app/gl_capabilities.h"

#include <GL/gl.h>

#include "app/settings.h"
#include "gl/display_state.h"
#include "gl/gl_probe.h"
#include "ui/message_box.h"

namespace glozmu {

bool IsUnacceleratedVendor(std::string_view vendor) { return vendor == "Microsoft Corporation"; }

TextureFilters ChooseTextureFilters(bool accelerated, bool trilinear) {
  // Without acceleration the trilinear choice has no effect and mipmaps are not used for
  // filtering.
  if (!accelerated) return {GL_NEAREST, GL_NEAREST};
  return {GLenum(trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST), GL_LINEAR};
}

void CheckGlCapabilities(std::string_view hiddenExtensions) {
  GlCaps caps;
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  // glGetString returns null on an error, and a string_view must not be built from null.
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

  const bool compressionOffered = ProbeGlCaps(caps, hiddenExtensions);
  // Needs both the support and the setting; a setting without support warns and the program goes
  // on uncompressed.
  caps.compressionEnabled = compressionOffered && gSettings.textureCompression != 0;
  if (gSettings.textureCompression != 0 && !compressionOffered)
    ShowMessageBox(
        "Texture Compression is not supported by your video card.\rPlease disable it in the Settings "
        "Screen.",
        "Warning", MessageIcon::kWarning);
  gDisplay.caps = caps;
  gDisplay.textureDepth = gSettings.textureDepth;
}

}  // namespace glozmu
