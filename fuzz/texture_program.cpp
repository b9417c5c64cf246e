// Texture programs of arbitrary bytes on small layers: the reader and every operation stay inside
// the layers and come to an end, whatever the counts, opcodes and arguments. A byte after the
// 22,020 of the program picks the layers' sides (1 to 32 each); without it they are 16 x 16.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/warnings.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glozmu::gWarnings.quiet = true;  // a line per odd input would take most of the time
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  ResetTextureGenerator();
  int32_t width = 16, height = 16;
  if (size > kTextureProgramSize) {
    const uint8_t sides = data[kTextureProgramSize];
    width = 1 << ((sides & 7) % 6);
    height = 1 << ((sides >> 3 & 7) % 6);
  }
  if (!CreateTextureLayers(width, height)) std::abort();
  TextureProgram program;
  if (ReadTextureProgram(std::span<const uint8_t>(data, size), program) != (size >= kTextureProgramSize))
    std::abort();
  if (size >= kTextureProgramSize) RunTextureProgram(program);
  for (const auto& layer : gTextureGenerator.layers.layer)
    if (layer.size() != size_t(width) * size_t(height) * 3) std::abort();
  ReleaseTextureLayers();
  return 0;
}
