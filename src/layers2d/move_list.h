// Pixel-effect planes: small software pictures (at most 256 x 256) that feed back through a
// displacement table every frame, are drawn into by the processor and shown through the texture
// of a canvas material. Declared one a line in the [MOVELISTS] section of the script.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glozmu {

// Source position of one destination pixel in 1/128 pixel: row first, then column.
struct MoveEntry {
  int16_t y = 0;
  int16_t x = 0;
};
using MoveTable = std::vector<MoveEntry>;

// Pixels are RGBA bytes in memory, so as little-endian words red is the lowest byte.
struct MoveList {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> currentBuffer;  // drawn into and shown
  std::vector<uint32_t> nextBuffer;     // written by the warp, then exchanged
  MoveTable tableA;                     // active table
  MoveTable tableB;                     // table under construction, or the second table of a blend
  uint32_t progress = 0;                // entries of tableB built so far; 0 = none under way
  float rotation = 0;
  float scale = 0;
  bool ripple = false;
  GLuint texture = 0;
  std::vector<uint32_t> image;  // optional background, RGBA words, alpha 0
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t blitMode = 0;  // 0 SOLID, 1 CHROMA, 2 TRANS, 3 ADD
  std::string name;
};

// Sizes a plane may have: the warp's fixed-point coordinates hold rows and columns up to 255,
// and the table formula halves each size, so both must lie in 2..256.
constexpr uint32_t kMinPlaneSize = 2;
constexpr uint32_t kMaxPlaneSize = 256;

struct MoveListState {
  std::vector<MoveList> lists;  // script order, grown during loading
  uint32_t planeRandom = 12783680u;
  bool amountWarned = false;  // a shape amount was limited (said once)
};
extern MoveListState gMoveLists;
void ResetMoveLists();

// state = state * 22,695,477 modulo 2^32; returns state >> 16.
uint32_t PlaneRandom();

// Buffers of width x height, both pictures filled with (red, green, blue, 255), no background and
// no table under way. Sizes outside 2..256 are the caller's to refuse.
void CreateMoveList(MoveList& list, uint32_t width, uint32_t height, uint8_t red, uint8_t green,
                    uint8_t blue);

// One PARAM line of [MOVELISTS] (at least four values): name, material, width, height, then
// optionally red, green, blue (reals 0..1) and a background image with its blit mode. Builds the
// two starting tables and appends the plane. A size outside 2..256 is refused with a warning
// naming the plane and the line. Bad numbers raise ConversionError.
void AddMoveListFromValues(const std::vector<std::string>& values, const std::string& line);

// The first plane named exactly `name`, or null.
MoveList* FindMoveListNamed(const std::string& name);

}  // namespace glozmu
