/*
 * Builds terrain heights and a matching terrain texture from the shared generator layers.
 * TerrainHeightRecipe creates the layers and leaves them filled; TerrainTextureRecipe continues
 * from them and releases them, so the two must run in that order, with nothing else using the
 * layers in between.
 */
#include "image/texture_recipes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "core/rounding.h"
#include "gl/display_state.h"
#include "image/texture.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

// Draws from the shared random sequence, so adding, removing or reordering calls changes the
// terrain that follows.
int32_t RecipeSeed() { return RandomInt(2147483647); }

}  // namespace

bool TerrainHeightRecipe(uint8_t* heights, int32_t width, int32_t height, float warp) {
  if (!CreateTextureLayers(width, height)) {
    // The test keeps a negative side from turning into an enormous byte count.
    if (width > 0 && height > 0) std::memset(heights, 0, size_t(width) * size_t(height));
    return false;
  }
  Noise(0, 32, RecipeSeed(), 256, false);
  Noise(1, 64, RecipeSeed(), 256, false);
  Displace(0, 1, 3, warp, warp);
  FractalNoise(2, 32, RecipeSeed(), 256, 140, 4, false);
  Blur(2, 2);
  Mix(3, 2, 4, 1.0f, -0.3f);
  RgbToGrey(LayerPixels(kOutputLayer), heights, size_t(width) * size_t(height));
  return true;
}

GLuint TerrainTextureRecipe(int32_t width, int32_t height, float red, float green, float blue, float detail,
                            float alpha) {
  const TextureLayers& l = gTextureGenerator.layers;
  // Layers of the right size are kept as they are, because they hold the height recipe's result.
  if (l.width != width || l.height != height) CreateTextureLayers(width, height);
  const uint8_t alphaByte = uint8_t(std::clamp<int64_t>(RoundHalfEven(double(alpha) * 255), 0, 255));
  // Refused sides still yield a valid texture name, backed by a black picture.
  if (!TextureLayersExist()) {
    const size_t w = size_t(std::clamp(width, 0, kLargestLayerSide)),
                 h = size_t(std::clamp(height, 0, kLargestLayerSide));
    std::vector<uint8_t> black(w * h * 3, 0);
    return CreateTextureFromPixels(black.data(), uint32_t(w), uint32_t(h), GL_RGBA,
                                   gDisplay.caps.mipmapFilter, GL_REPEAT, alphaByte, true, false, true);
  }
  FractalNoise(2, 32, RecipeSeed(), 128, 137, 6, false);
  ScaleChannels(3, 3, red, green, blue);
  Mix(3, 2, 4, 1.0f, -1.0f);
  // With detail 0 this seed is not drawn, so later random values differ from a run with detail.
  if (detail != 0) {
    FractalNoise(1, 64, RecipeSeed(), 256, 140, 4, true);
    Mix(1, 4, 4, detail, 1.0f);
  }
  const GLuint texture =
      CreateTextureFromPixels(LayerPixels(kOutputLayer), uint32_t(width), uint32_t(height), GL_RGBA,
                              gDisplay.caps.mipmapFilter, GL_REPEAT, alphaByte, true, false, true);
  // Must follow the upload, which reads straight from the output layer.
  ReleaseTextureLayers();
  return texture;
}

}  // namespace glozmu
