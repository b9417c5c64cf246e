/*
 * Treats a negative index from FindMaterial as no match and returns the caller's fallback then.
 */
#include "layers2d/material_texture.h"

#include "image/material.h"

namespace glozmu {

GLuint MaterialTexture(std::string_view name, GLuint fallback) {
  const int32_t index = FindMaterial(name);
  return index < 0 ? fallback : gMaterials.entries[size_t(index)].texture;
}

}  // namespace glozmu
