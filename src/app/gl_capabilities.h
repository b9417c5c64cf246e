// What the OpenGL implementation offers, recorded in gDisplay.caps right after the display opens.
// GLOZMU_HIDE_EXTENSIONS=NAME,NAME,... treats the named extensions as missing, so every fallback
// path can be tried on one machine.
#pragma once

#include <GL/gl.h>

#include <string_view>

namespace glozmu {

// Fills gDisplay.caps; warns (without stopping) about a software renderer and missing compression.
void CheckGlCapabilities();

// Listed by the driver and not hidden by GLOZMU_HIDE_EXTENSIONS.
bool ExtensionAvailable(const char* name);

// The vendor of the unaccelerated software renderer.
bool IsUnacceleratedVendor(std::string_view vendor);

// Texture filters for the acceleration and the trilinear choice: {mipmap filter, plain filter}.
struct TextureFilters {
  GLenum mipmap;
  GLenum plain;
};
TextureFilters ChooseTextureFilters(bool accelerated, bool trilinear);

}  // namespace glozmu
