// Sprites, planes and their clips name a material and take its texture: the first material
// whose name equals the text exactly.
#pragma once

#include <GL/gl.h>

#include <string_view>

namespace glozmu {

// The texture of the first material named exactly `name`, or `fallback` when none is.
GLuint MaterialTexture(std::string_view name, GLuint fallback);

}  // namespace glozmu
