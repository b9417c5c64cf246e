// The material library: named textures with a transparency flag, declared one a line in the
// [MATERIALS] section of the script and created at the first loading step. Scenes, sprites and
// clips refer to them by exact name; the first match wins.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu {

struct Material {
  std::string name;  // at most 100 characters
  bool transparent = false;
  GLuint texture = 0;
};

// The module's state.
struct MaterialTable {
  std::vector<Material> entries;  // grows by one per material, never shrinks during the run
};
extern MaterialTable gMaterials;
// Empties the table (the textures are not deleted: they belong to the GL context).
void ResetMaterials();
// Index of the first material with exactly this name, or -1.
int32_t FindMaterial(std::string_view name);
// Appends (name cut to 100 characters) and returns the new index.
int32_t AddMaterial(Material material);

// Format, filter and wrap of the previous line: an unrecognised keyword keeps them.
struct MaterialKeywords {
  GLenum format = GL_RGBA;
  GLenum filter = GL_LINEAR;  // set to gDisplay.caps.plainFilter when a parse starts
  GLenum wrap = GL_REPEAT;
};

// One PARAM line's values (at least nine: name, source, second, format, filter, wrap, alpha, invert,
// compress): builds the texture and appends the material. Bad numbers raise ConversionError.
void AddMaterialFromValues(const std::vector<std::string>& values, MaterialKeywords& keywords);

// Reads every PARAM line of the [MATERIALS] section of the script (normally scr\script_quince.ini).
void LoadMaterials(std::string_view scriptName);

}  // namespace glozmu
