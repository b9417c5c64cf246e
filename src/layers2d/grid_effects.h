// Grid distortions of sprites: an explosion that tears the grid into flying cells, and six styles
// that rewrite the grid's texture coordinates and colours each frame. They draw nothing; the
// sprite's grid drawing shows the result.
#pragma once

#include <array>
#include <cstdint>

#include "layers2d/sprite.h"

namespace glozmu {

// Sets the cell velocities once (from the centre x, y in fractions of the cell grid, with a
// random scatter from the shared generator), then moves every point `steps` times, applying
// gravity and damping after each move. Grids below 2 x 2 are left alone. A direction with exactly
// two points has one cell there, whose fraction is taken as 0.
void ExplodeSprite(Sprite& sprite, uint32_t steps, float strength, float x, float y, float rotation,
                   float gravityX, float gravityY, float rotationDamping, float positionDamping);

// What the styles read from the display: the window size, the grab canvas it fits into and the
// alpha of the current colour.
struct GridContext {
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  float alpha = 1;
};

// Styles 0 waves, 1 grab mapping, 2 grab rescale, 3 swirl, 4 tunnel, 5 polar zoom; other styles
// and sprites without a grid are left alone. Reads the current colour and window from OpenGL/GLUT.
void ExtendedSpriteEffect(Sprite& sprite, uint32_t frame, int32_t style, float x, float y, float redAmount,
                          float greenAmount, float blueAmount, float alphaAmount, float speed);
void ExtendedSpriteEffectIn(const GridContext& context, Sprite& sprite, uint32_t frame, int32_t style,
                            float x, float y, float redAmount, float greenAmount, float blueAmount,
                            float alphaAmount, float speed);

}  // namespace glozmu
