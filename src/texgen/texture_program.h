// Texture programs: the 22,020-byte .TEX format, the table of operations by opcode, and the
// interpreter that runs a program on the generator's layers.
//
// Every operation takes its arguments from a block of ten floats p0 .. p9: integer arguments are
// the float truncated toward zero, real arguments the float itself, flags are set when the float
// is exactly 1. Operations with a layer argument outside 0 .. 5, unknown opcodes and every
// operation while no layers exist do nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "texgen/texture_layers.h"

namespace glozmu {

struct TextureOperationInfo {
  int32_t opcode;
  const char* name;                                         // the operation's name, e.g. "Noise"
  std::array<const char*, kOperationParameters> arguments;  // name of p0, p1, ...; nullptr when unused
  void (*run)(const float* p);
};

// Every operation, in opcode order. Opcodes 9, 18, 19, 27, 28 and 29 are not used.
std::span<const TextureOperationInfo> TextureOperations();
const TextureOperationInfo* FindTextureOperation(int32_t opcode);
// Arguments named layer, src, dst, a, b and map are layers.
bool IsLayerArgument(const char* name);

void RunTextureOperation(int32_t opcode, const float* parameters);
// Records 0 to 4 in order, each its first `count` operations (count clamped to 0 .. 100).
void RunTextureProgram(const TextureProgram& program);

// The program from a file's bytes (little-endian); false and the program unchanged when there are
// fewer than 22,020 bytes. Bytes after the program are ignored.
bool ReadTextureProgram(std::span<const uint8_t> bytes, TextureProgram& program);
std::vector<uint8_t> TextureProgramBytes(const TextureProgram& program);

// Runs the program file `name` (read as a memory file) on the layers as they are; a missing file
// or one shorter than a program runs nothing and warns naming the file.
void RunTextureProgramFile(std::string_view name);
// A material's texture: runs the program file `name` (read as a memory file) on size x size
// layers in the generator's state and returns layer 4, released afterwards. A size the layers
// refuse or a file shorter than a program gives a black picture and a warning naming the file.
std::vector<uint8_t> RenderTextureProgram(std::string_view name, int32_t size);

}  // namespace glozmu
