/*
 * Fills gSprites from the script and passes plane lines on to the move lists. The loader walks the
 * script once, remembering the current section, and hands over PARAM lines with enough values.
 * Each sprite starts with constant one-key tracks for position and corner colours, so it can be
 * evaluated before a timeline changes them. Material names are looked up while a line is read, so
 * the materials must be loaded first.
 */
#include "layers2d/sprite.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/numbers.h"
#include "core/short_string.h"
#include "core/warnings.h"
#include "layers2d/material_texture.h"
#include "layers2d/move_list.h"
#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

namespace glozmu {
namespace {

void OneKey(KeyList& list, float x, float y, float z) {
  CreateKeyList(list, 1);
  AppendKey(list, 0, 0.5f, x, y, z);
  ComputeKeyTangents(list);
}

// Grid sizes from the script: both at least 2 or no grid; at most kMaxGridPoints each.
void CheckGrid(Sprite& sprite, const std::string& line) {
  if (sprite.gridWidth < 2 || sprite.gridHeight < 2) {
    Warn("sprite %s: a grid needs at least 2 x 2 points, drawn without one: %s", sprite.name.c_str(),
         line.c_str());
    // Both sizes become 0 even if one was valid, so the point arrays end up empty.
    sprite.gridWidth = sprite.gridHeight = 0;
    return;
  }
  if (sprite.gridWidth > kMaxGridPoints || sprite.gridHeight > kMaxGridPoints) {
    Warn("sprite %s: grid limited to %d points a side: %s", sprite.name.c_str(), kMaxGridPoints,
         line.c_str());
    sprite.gridWidth = std::min(sprite.gridWidth, kMaxGridPoints);
    sprite.gridHeight = std::min(sprite.gridHeight, kMaxGridPoints);
  }
}

}  // namespace

SpriteState gSprites;

void ResetSprites() { gSprites = SpriteState{}; }

void AddSpriteFromValues(const std::vector<std::string>& values, const std::string& line) {
  if (values.size() < 5) return;
  Sprite sprite;
  sprite.name = ShortString(values[0]);
  sprite.texture = MaterialTexture(values[1], 0);
  sprite.textureMode = values[2] == "REPLACE" ? GL_REPLACE : GL_MODULATE;
  sprite.width = float(ParseFloat(values[3]));
  sprite.height = float(ParseFloat(values[4]));
  if (values.size() >= 7) {
    sprite.gridWidth = ParseInteger(values[5]);
    sprite.gridHeight = ParseInteger(values[6]);
    // Must run before the product below, since a negative size cast to size_t would ask for an
    // enormous array.
    CheckGrid(sprite, line);
    const size_t points = size_t(sprite.gridWidth) * size_t(sprite.gridHeight);
    sprite.gridColours.assign(points, {1.0f, 1.0f, 1.0f, 1.0f});
    sprite.gridTexCoords.assign(points, {0.0f, 0.0f});
    sprite.gridOffsets.assign(points, Vec3{});
    sprite.gridVelocities.assign(points, Vec3{});
  }
  // The centre of the 1.3333 by 1 space, with no rotation.
  OneKey(sprite.position, 0.66665f, 0.5f, 0.0f);
  for (KeyList& colour : sprite.cornerColours) OneKey(colour, 1.0f, 1.0f, 1.0f);
  gSprites.sprites.push_back(std::move(sprite));
}

void LoadSpritesAndMoveLists(std::string_view scriptName) {
  MemoryFile file;
  // A script that cannot be opened leaves both lists as they were.
  if (!OpenMemoryFile(scriptName, file)) return;
  std::string section, line, key;
  std::vector<std::string> values;
  try {
    while (file.position < file.end) {
      int32_t isSection = 0;
      NextScriptLine(file, line, isSection);
      if (isSection) {
        section = line;
        continue;
      }
      if (line.empty() || (section != "SPRITES" && section != "MOVELISTS")) continue;
      const int32_t count = SplitScriptLine(line, key, values);
      if (key != "PARAM") continue;
      if (section == "SPRITES" && count >= 5) AddSpriteFromValues(values, line);
      if (section == "MOVELISTS" && count >= 4) AddMoveListFromValues(values, line);
    }
  } catch (ConversionError& error) {
    // The error is caught by reference, so the script name added here travels on with the rethrow.
    // The file is closed first; entries from earlier lines stay in the lists.
    AttachLocation(error, scriptName, 0);
    CloseMemoryFile(file);
    throw;
  }
  CloseMemoryFile(file);
}

}  // namespace glozmu
