// The five ways a sprite is drawn. Each draws in the 1.3333 x 1 space over the current viewport
// and restores the OpenGL state it touched (depth testing is left enabled when `depth` is false).
#pragma once

#include <cstdint>

#include "layers2d/sprite.h"

namespace glozmu {

// Largest pattern counts the tiled and disc styles draw (16.7 million copies, 12.6 million ring
// points a frame: where drawing time runs out); larger values are limited to these, with one
// warning.
constexpr uint32_t kMaxTilePatterns = 4096;
constexpr uint32_t kMaxDiscPatterns = 1u << 20;

void DrawSpriteQuad(const Sprite& sprite, uint32_t frame, bool depth);  // style 0
void DrawSpriteGrid(const Sprite& sprite, uint32_t frame, bool depth);  // style 1; no grid draws style 0
// Styles 2 and 3: patterns x patterns copies mirrored alternately; fewer than 2 draws one.
void DrawSpriteTiled(const Sprite& sprite, uint32_t frame, bool depth, uint32_t patterns, bool useGrid);
// Style 4: an ellipse of 12 * patterns ring points and four corner fans with swimming texture
// coordinates. Patterns 0 draws nothing (its ring angles would be 0 / 0).
void DrawSpriteDisc(const Sprite& sprite, uint32_t frame, bool depth, uint32_t patterns, float speed,
                    float scaling);

}  // namespace glozmu
