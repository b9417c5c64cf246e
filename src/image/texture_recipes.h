// The two fixed generator sequences of the scene script: terrain height maps and the textures
// laid over them. Their random seeds come from the run-time generator, so loading makes the same
// terrain on every run.
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace glozmu {

// Fills width * height heights (one byte a pixel) from warped noise and fractal noise, and leaves
// the layers for TerrainTextureRecipe. Sides the layers refuse give flat heights and false.
bool TerrainHeightRecipe(uint8_t* heights, int32_t width, int32_t height, float warp);

// Colours the layers the height recipe left (of this size; other sizes start from black layers)
// with fractal noise scaled by the colour and, unless detail is 0, coloured detail noise; returns
// the mipmapped, repeating RGBA texture with the alpha alpha * 255 and releases the layers.
GLuint TerrainTextureRecipe(int32_t width, int32_t height, float red, float green, float blue, float detail,
                            float alpha);

}  // namespace glozmu
