/*
 * Turns stored texture programs into pixels. A program's bytes are copied into the global
 * generator state, and its operations are then run one by one: the opcode is looked up in a
 * constant table, the layer arguments are checked by their names, and a small adapter function
 * converts the floats into a typed call. Layers, program and random state are shared globals, so
 * an operation sees what earlier ones left, and two programs must not run at the same time. Layers
 * have to be created before a program is loaded into that state, because creating them sets the
 * stored operation counts to 0.
 */
#include "texgen/texture_program.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/warnings.h"
#include "storage/memory_file.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

// Reading and writing copy the struct's memory as it is, so with another byte order every count,
// opcode and float would come out scrambled.
static_assert(std::endian::native == std::endian::little, "programs are stored little-endian");

// 2.9 gives 2 and -0.5 gives 0; NaN gives INT32_MIN, which as a layer number fails the range
// check.
int32_t I(float p) { return TruncInt(p); }
// Channels keep the low byte and are not clamped: 256 becomes 0 and -1 becomes 255.
LayerColour Colour(const float* p) { return {uint8_t(I(p[0])), uint8_t(I(p[1])), uint8_t(I(p[2]))}; }

using Args = std::array<const char*, kOperationParameters>;
// The slots left out are null pointers, which IsLayerArgument takes as "not a layer".
constexpr Args kPair = {"src", "dst"};
constexpr Args kTwoLayer = {"a", "b", "dst", "fa", "fb"};

// The argument names are more than labels: RunTextureOperation range-checks exactly those slots
// whose name IsLayerArgument knows. A new operation must use these names for its layers, or an
// index from a file reaches the layer array unchecked. The lambdas capture nothing, so they
// convert to plain function pointers.
const TextureOperationInfo kOperations[] = {
    {0,
     "Noise",
     {"layer", "step", "seed", "levels", "colour"},
     [](const float* p) { Noise(I(p[0]), I(p[1]), I(p[2]), I(p[3]), p[4] == 1); }},
    {1,
     "SinePlasma",
     {"layer", "fx", "fy", "amplitude"},
     [](const float* p) { SinePlasma(I(p[0]), p[1], p[2], p[3]); }},
    {2,
     "FractalNoise",
     {"layer", "step", "seed", "levels", "persistence", "octaves", "colour"},
     [](const float* p) { FractalNoise(I(p[0]), I(p[1]), I(p[2]), I(p[3]), I(p[4]), I(p[5]), p[6] == 1); }},
    {3, "RadialSpot", {"layer", "k"}, [](const float* p) { RadialSpot(I(p[0]), p[1]); }},
    {4,
     "Fill",
     {"layer", "red", "green", "blue"},
     [](const float* p) { Fill(I(p[0]), I(p[1]), I(p[2]), I(p[3])); }},
    {5,
     "Checker",
     {"layer", "width", "height", "red1", "green1", "blue1", "red2", "green2", "blue2"},
     [](const float* p) { Checker(I(p[0]), I(p[1]), I(p[2]), Colour(p + 3), Colour(p + 6)); }},
    {6,
     "Blobs",
     {"layer", "seed", "count", "colour"},
     [](const float* p) { Blobs(I(p[0]), I(p[1]), I(p[2]), p[3] == 1); }},
    {7,
     "Mandelbrot",
     {"layer", "xmin", "ymin", "xmax", "ymax"},
     [](const float* p) { Mandelbrot(I(p[0]), p[1], p[2], p[3], p[4]); }},
    {8,
     "CellularAutomaton",
     {"layer", "seed", "rule"},
     [](const float* p) { CellularAutomaton(I(p[0]), I(p[1]), I(p[2])); }},
    {10, "Mix", kTwoLayer, [](const float* p) { Mix(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {11, "Multiply", kTwoLayer, [](const float* p) { Multiply(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {12, "Dissolve", kTwoLayer, [](const float* p) { Dissolve(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {13, "MinSelect", kTwoLayer, [](const float* p) { MinSelect(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {14, "MaxSelect", kTwoLayer, [](const float* p) { MaxSelect(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {15, "Xor", kTwoLayer, [](const float* p) { Xor(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {16, "Or", kTwoLayer, [](const float* p) { Or(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {17, "And", kTwoLayer, [](const float* p) { And(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {20,
     "ScaleChannels",
     {"src", "dst", "fr", "fg", "fb"},
     [](const float* p) { ScaleChannels(I(p[0]), I(p[1]), p[2], p[3], p[4]); }},
    {21,
     "HsvScale",
     {"src", "dst", "fh", "fs", "fv"},
     [](const float* p) { HsvScale(I(p[0]), I(p[1]), p[2], p[3], p[4]); }},
    {22,
     "AddConstant",
     {"src", "dst", "dr", "dg", "db"},
     [](const float* p) { AddConstant(I(p[0]), I(p[1]), I(p[2]), I(p[3]), I(p[4])); }},
    {23,
     "HsvShift",
     {"src", "dst", "dh", "ds", "dv"},
     [](const float* p) { HsvShift(I(p[0]), I(p[1]), p[2], p[3], p[4]); }},
    {24,
     "SineRemap",
     {"src", "dst", "fr", "fg", "fb"},
     [](const float* p) { SineRemap(I(p[0]), I(p[1]), p[2], p[3], p[4]); }},
    {25, "Equalize", kPair, [](const float* p) { Equalize(I(p[0]), I(p[1])); }},
    {26, "Stretch", kPair, [](const float* p) { Stretch(I(p[0]), I(p[1])); }},
    {30, "Invert", kPair, [](const float* p) { Invert(I(p[0]), I(p[1])); }},
    {31, "EdgeMagnitude", kPair, [](const float* p) { EdgeMagnitude(I(p[0]), I(p[1])); }},
    {32, "RotateBits", {"src", "dst", "bits"}, [](const float* p) { RotateBits(I(p[0]), I(p[1]), I(p[2])); }},
    {33, "Blur", kPair, [](const float* p) { Blur(I(p[0]), I(p[1])); }},
    {34, "Sharpen", kPair, [](const float* p) { Sharpen(I(p[0]), I(p[1])); }},
    {35, "EdgeVertical", kPair, [](const float* p) { EdgeVertical(I(p[0]), I(p[1])); }},
    {36, "EdgeHorizontal", kPair, [](const float* p) { EdgeHorizontal(I(p[0]), I(p[1])); }},
    {37,
     "BlurHorizontal",
     {"src", "dst", "radius"},
     [](const float* p) { BlurHorizontal(I(p[0]), I(p[1]), I(p[2])); }},
    {38,
     "MirrorBlend",
     {"src", "dst", "radius"},
     [](const float* p) { MirrorBlend(I(p[0]), I(p[1]), I(p[2])); }},
    {39, "Median", kPair, [](const float* p) { Median(I(p[0]), I(p[1])); }},
    {40,
     "SineDistort",
     {"src", "dst", "freqy", "ampx", "freqx", "ampy"},
     [](const float* p) { SineDistort(I(p[0]), I(p[1]), p[2], p[3], p[4], p[5]); }},
    {41,
     "Twirl",
     {"src", "dst", "strength", "falloff"},
     [](const float* p) { Twirl(I(p[0]), I(p[1]), p[2], p[3]); }},
    {42,
     "Displace",
     {"src", "map", "dst", "fx", "fy"},
     [](const float* p) { Displace(I(p[0]), I(p[1]), I(p[2]), p[3], p[4]); }},
    {43, "Shrink", kPair, [](const float* p) { Shrink(I(p[0]), I(p[1])); }},
    {44,
     "Scatter",
     {"src", "dst", "seed", "bits"},
     [](const float* p) { Scatter(I(p[0]), I(p[1]), I(p[2]), I(p[3])); }},
    {45,
     "Shift",
     {"src", "dst", "dx", "dy"},
     [](const float* p) { Shift(I(p[0]), I(p[1]), I(p[2]), I(p[3])); }},
    {46,
     "Kaleidoscope",
     {"src", "dst", "quadrant"},
     [](const float* p) { Kaleidoscope(I(p[0]), I(p[1]), I(p[2])); }},
    {47, "Tunnel", {"src", "dst", "depth"}, [](const float* p) { Tunnel(I(p[0]), I(p[1]), p[2]); }},
    {48, "GradientAngle", kPair, [](const float* p) { GradientAngle(I(p[0]), I(p[1])); }},
    {49, "LogPolar", kPair, [](const float* p) { LogPolar(I(p[0]), I(p[1])); }},
    {50, "Erode", kPair, [](const float* p) { Erode(I(p[0]), I(p[1])); }},
    {51, "Dilate", kPair, [](const float* p) { Dilate(I(p[0]), I(p[1])); }},
};

}  // namespace

std::span<const TextureOperationInfo> TextureOperations() { return kOperations; }

// A linear search, so gaps in the numbering need no filler entries: opcode 9 gives nullptr. The
// pointer refers to the static table and stays valid.
const TextureOperationInfo* FindTextureOperation(int32_t opcode) {
  for (const TextureOperationInfo& op : kOperations)
    if (op.opcode == opcode) return &op;
  return nullptr;
}

bool IsLayerArgument(const char* name) {
  // Unused slots hold null, which strcmp must not be given.
  if (name == nullptr) return false;
  for (const char* layer : {"layer", "src", "dst", "a", "b", "map"})
    if (std::strcmp(name, layer) == 0) return true;
  return false;
}

// All checks come before the call, so an operation either runs with valid layer numbers or leaves
// layers and random state untouched.
void RunTextureOperation(int32_t opcode, const float* parameters) {
  if (!TextureLayersExist()) return;
  const TextureOperationInfo* op = FindTextureOperation(opcode);
  if (op == nullptr) return;
  // For Displace, slots 0, 1 and 2 are src, map and dst: a dst of 6 is refused here before
  // anything is copied or drawn.
  for (int32_t k = 0; k < kOperationParameters; ++k) {
    if (!IsLayerArgument(op->arguments[size_t(k)])) continue;
    // The same truncation as in the adapters, so the number checked is the number used: 5.9 passes
    // as layer 5, -0.9 as layer 0, and 6.0 is refused.
    const int32_t layer = TruncInt(parameters[k]);
    if (layer < 0 || layer >= kTextureLayerCount) return;
  }
  op->run(parameters);
}

void RunTextureProgram(const TextureProgram& program) {
  for (const TextureProgramRecord& record : program.records) {
    // The count comes unchecked from the file; 250 runs 100 operations and -3 runs none, which
    // keeps the index inside the record's arrays.
    const int32_t count = std::clamp(record.count, 0, kRecordOperations);
    for (int32_t i = 0; i < count; ++i) RunTextureOperation(record.opcodes[i], record.parameters[i]);
  }
}

bool ReadTextureProgram(std::span<const uint8_t> bytes, TextureProgram& program) {
  // Five records of 4 + 100 * 4 + 100 * 10 * 4 = 4,404 bytes make 22,020.
  if (bytes.size() < kTextureProgramSize) return false;
  std::memcpy(&program, bytes.data(), kTextureProgramSize);
  return true;
}

// The inverse of ReadTextureProgram: counts out of range and operations beyond the count are kept
// as they are.
std::vector<uint8_t> TextureProgramBytes(const TextureProgram& program) {
  std::vector<uint8_t> bytes(kTextureProgramSize);
  std::memcpy(bytes.data(), &program, kTextureProgramSize);
  return bytes;
}

void RunTextureProgramFile(std::string_view name) {
  MemoryFile file;
  if (!OpenMemoryFile(name, file)) return;
  const std::span<const uint8_t> bytes = MemoryFileBytes(file);
  // The program is copied out before the file is closed; afterwards only the length of `bytes` is
  // looked at, not its contents.
  const bool whole = ReadTextureProgram(bytes, gTextureGenerator.program);
  CloseMemoryFile(file);
  if (whole)
    RunTextureProgram(gTextureGenerator.program);
  else
    Warn("texture program %.*s: %s; nothing is drawn", int(name.size()), name.data(),
         bytes.empty() ? "missing or empty file" : "the file is shorter than 22,020 bytes");
}

// Uses the shared layers, so whatever a caller had in them is lost.
std::vector<uint8_t> RenderTextureProgram(std::string_view name, int32_t size) {
  if (!CreateTextureLayers(size, size)) {
    // The name is printed with an explicit length because a string_view need not end in a zero
    // byte.
    Warn(
        "texture program %.*s: the size is not a power of two from 1 to 4096; using a black "
        "picture",
        int(name.size()), name.data());
    // A refused size still gives a picture of that size: 100 gives 30,000 zero bytes, while a
    // negative size gives an empty one.
    const size_t side = size_t(std::max(size, 0));
    return std::vector<uint8_t>(side * side * 3, 0);
  }
  // If the program cannot be read, layer 4 is still as cleared by CreateTextureLayers, so the
  // result is black.
  RunTextureProgramFile(name);
  // A real copy, taken before the release below frees the layer's storage.
  std::vector<uint8_t> picture = gTextureGenerator.layers.layer[kOutputLayer];
  ReleaseTextureLayers();
  return picture;
}

}  // namespace glozmu
