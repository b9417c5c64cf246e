// Sprites: textured rectangles in a fixed 2D space 1.3333 wide and 1 high (y up), optionally
// divided into a grid of points that can be recoloured, bent and blown apart. Declared one a line
// in the [SPRITES] section of the script; the timeline moves, recolours and draws them.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "math/key_list.h"
#include "math/vector_math.h"

namespace glozmu {

// Grids are limited so a script line cannot ask for unbounded memory: 2048 x 2048 points take
// 200 MB and four million quads a frame. Smaller than 2 points in a direction is no grid.
constexpr int32_t kMaxGridPoints = 2048;

struct Sprite {
  float width = 0;
  float height = 0;
  KeyList position;                      // x, y of the centre and the angle in degrees
  std::array<KeyList, 4> cornerColours;  // bottom-left, bottom-right, top-right, top-left
  GLuint texture = 0;
  GLenum textureMode = GL_MODULATE;
  std::vector<std::array<float, 4>> gridColours;    // per point, row 0 at the top
  std::vector<std::array<float, 2>> gridTexCoords;  // per point
  std::vector<Vec3> gridOffsets;                    // x, y in fractions of the sprite size, angle in radians
  std::vector<Vec3> gridVelocities;                 // change of the offsets per frame while exploding
  int32_t gridWidth = 0;                            // points per row; 0 = no grid
  int32_t gridHeight = 0;                           // rows; 0 = no grid
  bool mirrorX = false;
  bool mirrorY = false;
  bool exploding = false;
  std::string name;
};

struct SpriteState {
  std::vector<Sprite> sprites;  // script order, filled during loading
  bool patternsWarned = false;  // a pattern count was limited (said once)
};
extern SpriteState gSprites;
void ResetSprites();

// One PARAM line of [SPRITES] (at least five values): name, material, MODULATE or REPLACE,
// width, height, and optionally the grid's points per row and rows. A material that matches
// nothing gives no texture; another mode word gives GL_MODULATE. Grid sizes below 2 give no grid
// and above kMaxGridPoints are clamped, each with a warning naming the line. Bad numbers raise
// ConversionError.
void AddSpriteFromValues(const std::vector<std::string>& values, const std::string& line);

// Reads the [SPRITES] and [MOVELISTS] sections of the script (loading step 9).
void LoadSpritesAndMoveLists(std::string_view scriptName);

}  // namespace glozmu
