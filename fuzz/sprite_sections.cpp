// The sprite and plane lines of the script over arbitrary text: no crash, and what a line asks
// for stays bounded (grids and planes are limited in size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/warnings.h"
#include "layers2d/move_list.h"
#include "layers2d/sprite.h"
#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

namespace {

// A plane's move table costs a sine per pixel, and a large plane reaches nothing a small one does
// not: inputs with a plane of more pixels than this are left out. Sizes beyond the planes' limit
// still go in (the line is refused at once, and the limit has its unit test).
constexpr int64_t kLargestPlane = 32 * 32;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glozmu::gWarnings.quiet = true;  // a line per odd input would take most of the time
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  ResetSprites();
  ResetMoveLists();
  MemoryFile file;
  if (!OpenMemoryFileBytes({data, size}, file)) std::abort();
  std::string line, key;
  std::vector<std::string> values;
  int32_t isSection = 0;
  while (file.position < file.end) {
    NextScriptLine(file, line, isSection);
    if (isSection || SplitScriptLine(line, key, values) < 4) continue;
    try {
      // Odd lines as sprites, even ones as planes, so one input exercises both forms.
      if (line.size() % 2) {
        AddSpriteFromValues(values, line);
      } else {
        const int64_t width = ParseInteger(values[2]), height = ParseInteger(values[3]);
        const bool allowed = width >= kMinPlaneSize && width <= kMaxPlaneSize && height >= kMinPlaneSize &&
                             height <= kMaxPlaneSize;
        if (allowed && width * height > kLargestPlane) {
          CloseMemoryFile(file);
          return -1;  // not kept in the corpus
        }
        AddMoveListFromValues(values, line);
      }
    } catch (const ConversionError&) {
      // A bad number ends loading in the player; here the next line is tried.
    }
  }
  CloseMemoryFile(file);
  for (const Sprite& sprite : gSprites.sprites)
    if (sprite.gridColours.size() > size_t(kMaxGridPoints) * kMaxGridPoints) std::abort();
  for (const MoveList& list : gMoveLists.lists)
    if (list.width > kMaxPlaneSize || list.height > kMaxPlaneSize) std::abort();
  return 0;
}
