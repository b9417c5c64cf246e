// What the OpenGL implementation offers, recorded in gDisplay.caps right after the display opens,
// with the launcher's filter and compression choices. The hidden names (GLOZMU_HIDE_EXTENSIONS,
// read at start-up) are treated as missing, so every fallback path can be tried on one machine.
#pragma once

#include <GL/gl.h>

#include <string_view>

namespace glozmu {

// Fills gDisplay.caps; warns (without stopping) about a software renderer and missing compression.
void CheckGlCapabilities(std::string_view hiddenExtensions);

// The vendor of the unaccelerated software renderer.
bool IsUnacceleratedVendor(std::string_view vendor);

// Texture filters for the acceleration and the trilinear choice: {mipmap filter, plain filter}.
struct TextureFilters {
  GLenum mipmap;
  GLenum plain;
};
TextureFilters ChooseTextureFilters(bool accelerated, bool trilinear);

}  // namespace glozmu
