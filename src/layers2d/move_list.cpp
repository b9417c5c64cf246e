/*
 * Turns script values into planes held in gMoveLists. A plane is sized and coloured first, then
 * may receive a background image, and gets two complete displacement tables before it joins the
 * list. The order matters, because creating the buffers also clears the image and the tables. The
 * random state shared by the drawing code lives in the same global, so a reset restarts its
 * sequence too.
 */
#include "layers2d/move_list.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/numbers.h"
#include "core/rounding.h"
#include "core/short_string.h"
#include "core/warnings.h"
#include "hwl/hwl_image.h"
#include "image/texture.h"
#include "layers2d/material_texture.h"
#include "layers2d/move_table.h"

namespace glozmu {
namespace {

uint8_t ColourByte(const std::string& text) {
  const float value = float(ParseFloat(text));
  // The rounded value is stored as a byte, so values beyond 0..1 wrap around (1.2 gives 306, 50).
  return uint8_t(RoundToInt32(double(value) * 255));
}

int32_t BlitModeFromWord(const std::string& word) {
  if (word == "CHROMA") return 1;
  if (word == "TRANS") return 2;
  if (word == "ADD") return 3;
  return 0;  // SOLID and any other word
}

void LoadBackground(MoveList& list, const std::string& fileName, const std::string& modeWord) {
  const HwlImage decoded = DecodeHwlImage(fileName);
  if (decoded.empty()) return;
  const size_t count = size_t(decoded.header.width) * decoded.header.height;
  // Words that the decoded data does not reach stay 0, and the chroma and half blits skip such
  // words.
  list.image.assign(count, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(list.image.data());
  if (decoded.colour()) {
    std::copy_n(decoded.pixels.begin(), std::min(decoded.pixels.size(), count * 4), bytes);
    SwapRedBlue(bytes, count);
  } else {
    GreyToRgba(decoded.pixels.data(), bytes, std::min(decoded.pixels.size(), count));
  }
  list.imageWidth = decoded.header.width;
  list.imageHeight = decoded.header.height;
  list.blitMode = BlitModeFromWord(modeWord);
}

}  // namespace

MoveListState gMoveLists;

void ResetMoveLists() { gMoveLists = MoveListState{}; }

uint32_t PlaneRandom() {
  // The step only multiplies, so a state of 0 would stay 0 forever. Results lie in 0..65535.
  gMoveLists.planeRandom *= 22695477u;
  return gMoveLists.planeRandom >> 16;
}

void CreateMoveList(MoveList& list, uint32_t width, uint32_t height, uint8_t red, uint8_t green,
                    uint8_t blue) {
  const size_t count = size_t(width) * height;
  const uint32_t colour = red | uint32_t(green) << 8 | uint32_t(blue) << 16 | 0xFF000000u;
  list.width = width;
  list.height = height;
  list.currentBuffer.assign(count, colour);
  list.nextBuffer.assign(count, colour);
  list.tableA.assign(count, MoveEntry{});
  list.tableB.assign(count, MoveEntry{});
  list.progress = 0;
  list.image.clear();
  list.imageWidth = 0;
  list.imageHeight = 0;
  list.blitMode = 0;
}

void AddMoveListFromValues(const std::vector<std::string>& values, const std::string& line) {
  if (values.size() < 4) return;
  const int32_t width = ParseInteger(values[2]);
  const int32_t height = ParseInteger(values[3]);
  MoveList list;
  list.name = ShortString(values[0]);
  // The sizes are compared as signed numbers before any cast, so a negative width is refused here
  // instead of becoming a huge buffer.
  if (width < int32_t(kMinPlaneSize) || width > int32_t(kMaxPlaneSize) || height < int32_t(kMinPlaneSize) ||
      height > int32_t(kMaxPlaneSize)) {
    Warn("plane %s is %dx%d; planes are 2 to 256 pixels a side, line skipped: %s", list.name.c_str(), width,
         height, line.c_str());
    return;
  }
  list.texture = MaterialTexture(values[1], 0);
  uint8_t red = 0, green = 0, blue = 0;
  size_t imageIndex = 4;
  // Colours count only when all three are present. With five or six values, the fifth is the image
  // name and the sixth its blit mode.
  if (values.size() >= 7) {
    red = ColourByte(values[4]);
    green = ColourByte(values[5]);
    blue = ColourByte(values[6]);
    imageIndex = 7;
  }
  CreateMoveList(list, uint32_t(width), uint32_t(height), red, green, blue);
  if (values.size() > imageIndex)
    LoadBackground(list, values[imageIndex], values.size() > imageIndex + 1 ? values[imageIndex + 1] : "");
  const uint32_t count = uint32_t(width) * uint32_t(height);
  // Each call covers the whole plane in one slice and so exchanges the tables. After both, the
  // second table (0.1, 0.5, no ripple) is active in tableA and the first lies in tableB.
  ComputeMoveTable(list, count, 2.5f, 0.1f, true);
  ComputeMoveTable(list, count, 0.1f, 0.5f, false);
  gMoveLists.lists.push_back(std::move(list));
}

// The pointer refers into the vector, so adding another plane can leave it dangling.
MoveList* FindMoveListNamed(const std::string& name) {
  for (MoveList& list : gMoveLists.lists)
    if (NameEquals(list.name, name)) return &list;
  return nullptr;
}

}  // namespace glozmu
