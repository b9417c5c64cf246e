// Procedural texture generation: programs of ten typical operations of each class (sources,
// two-layer, colour, filters, geometric) and a typical mixed material, at 256 x 256 and
// 1024 x 1024. The reference is decoding a wavelet picture of the same size, the other way a
// material gets its texture.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "hwl/hwl_encoder.h"
#include "hwl/hwl_image.h"
#include "hwl/test_pictures.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"
#include "support/bench_report.h"

namespace {

using namespace glozmu;
using Operation = std::pair<int32_t, std::vector<float>>;

// Each entry is an opcode and its leading parameters; the rest are filled with zeros before the
// run. Entries run from top to bottom. None may hold more than kOperationParameters values, since
// the resize would cut it short.
const std::vector<Operation> kSources = {
    {0, {0, 8, 5, 256, 1}},
    {1, {1, 0.05f, 0.07f, 256}},
    {2, {2, 32, 9, 256, 140, 5, 0}},
    {3, {3, 1}},
    {4, {4, 10, 20, 30}},
    {5, {4, 8, 8, 0, 0, 0, 255, 255, 255}},
    {6, {1, 7, 8, 1}},
    {7, {2, -2, -1.5f, 1, 1.5f}},
    {8, {3, 3, 30}},
    {0, {0, 1, 0, 256, 1}},
};
const std::vector<Operation> kTwoLayer = {
    {10, {0, 1, 4, 0.7f, -0.3f}}, {11, {0, 2, 4, 1, 1}},    {12, {3, 4, 4, 0.3f, 0.3f}},
    {13, {1, 2, 3, 1, 0.5f}},     {14, {1, 2, 3, 1, 0.5f}}, {15, {0, 3, 4, 1, 1}},
    {16, {0, 3, 4, 1, 1}},        {17, {0, 3, 4, 1, 1}},    {10, {2, 3, 4, 0.5f, 0.5f}},
    {11, {1, 3, 4, 1.2f, 0.9f}},
};
// Opcodes do not run on without gaps within a class: 30 and 32 are here, 31 is among the filters.
const std::vector<Operation> kColour = {
    {20, {0, 1, 1.2f, 0.5f, 2}},
    {21, {1, 1, 1.5f, 0.8f, 1.1f}},
    {22, {1, 2, -20, 30, 5}},
    {23, {2, 2, 90, -0.1f, 10}},
    {24, {2, 3, 0.01f, 0.02f, 0.03f}},
    {25, {3, 3}},
    {26, {0, 4}},
    {30, {4, 4}},
    {32, {4, 4, 3}},
    {20, {4, 4, 0.9f, 1.1f, 1}},
};
const std::vector<Operation> kFilters = {
    {31, {0, 1}},    {33, {4, 4}},     {34, {4, 3}}, {35, {3, 2}}, {36, {3, 1}},
    {37, {1, 1, 4}}, {38, {1, 4, 20}}, {39, {4, 4}}, {48, {2, 2}}, {50, {2, 3}},
};
const std::vector<Operation> kGeometric = {
    {40, {0, 2, 0.03f, 4, 0.02f, 6}},
    {41, {2, 2, 1, 0.5f}},
    {42, {1, 0, 3, 0.02f, 0.03f}},
    {43, {3, 3}},
    {44, {3, 3, 4, 2}},
    {45, {3, 4, 3, -2}},
    {46, {4, 4, 2}},
    {47, {1, 2, 20}},
    {49, {2, 4}},
    {41, {4, 4, 2, 0.4f}},
};
// What a production's material typically does: clouds, a pattern, colour, a filter, a warp.
const std::vector<Operation> kMaterial = {
    {2, {1, 32, 7, 256, 140, 5, 0}}, {5, {2, 16, 16, 40, 40, 90, 200, 200, 255}},
    {10, {1, 2, 3, 0.6f, 0.5f}},     {0, {0, 8, 3, 256, 1}},
    {42, {3, 0, 3, 0.03f, 0.03f}},   {33, {3, 3}},
    {21, {3, 3, 1.1f, 1.2f, 1}},     {6, {0, 5, 6, 1}},
    {11, {3, 0, 4, 1.5f, 1}},        {34, {4, 4}},
};

// Puts the generator's shared state in the same condition before each benchmark: reset, layers
// created at the requested size, then five operations run so that the measured program does not
// start on fresh layers. Must come before any timed operation.
void Prepare(int32_t size) {
  ResetTextureGenerator();
  CreateTextureLayers(size, size);
  for (const Operation& op : std::vector<Operation>{{0, {0, 1, 3, 256, 1}},
                                                    {2, {1, 16, 5, 256, 150, 4, 1}},
                                                    {7, {2, -2, -1.5f, 1, 1.5f}},
                                                    {6, {3, 9, 8, 1}},
                                                    {1, {4, 0.05f, 0.07f, 256}}}) {
    // Works on a copy, because the list entry is const and shorter than the full parameter block.
    std::vector<float> p = op.second;
    p.resize(kOperationParameters, 0);
    RunTextureOperation(op.first, p.data());
  }
}

void RunProgram(benchmark::State& state, const std::vector<Operation>& program, int32_t size) {
  Prepare(size);
  // Padded before the timed loop, so that allocation and copying are not measured.
  std::vector<std::vector<float>> parameters;
  for (const Operation& op : program) {
    parameters.push_back(op.second);
    parameters.back().resize(kOperationParameters, 0);
  }
  // The layers are not prepared again between iterations, so each pass starts from what the
  // previous one left in them.
  for (auto _ : state) {
    for (size_t i = 0; i < program.size(); ++i) RunTextureOperation(program[i].first, parameters[i].data());
    benchmark::DoNotOptimize(LayerPixels(kOutputLayer)[0]);
  }
  ReleaseTextureLayers();
}

// BM_Sources<256>, BM_Sources<1024>, ...: the summary finds them by name.
#define PROGRAM_BENCHMARK(NAME, PROGRAM)                                           \
  template <int32_t Size>                                                          \
  void BM_##NAME(benchmark::State& state) {                                        \
    RunProgram(state, PROGRAM, Size);                                              \
  }                                                                                \
  BENCHMARK_TEMPLATE(BM_##NAME, 256)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
  BENCHMARK_TEMPLATE(BM_##NAME, 1024)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// The first argument becomes part of the benchmark's name and must match the list in main. A name
// that differs is looked up as 0 and silently missing from the summary.
PROGRAM_BENCHMARK(Sources, kSources)
PROGRAM_BENCHMARK(TwoLayer, kTwoLayer)
PROGRAM_BENCHMARK(Colour, kColour)
PROGRAM_BENCHMARK(Filters, kFilters)
PROGRAM_BENCHMARK(Geometric, kGeometric)
PROGRAM_BENCHMARK(Material, kMaterial)

// Each operation alone at 256 x 256, to find the ones that dominate.
void BM_Operation(benchmark::State& state) {
  const int32_t opcode = int32_t(state.range(0));
  // The first match wins, so opcodes listed twice, such as 0 or 41, are timed with their earlier
  // parameters. The material program is not searched.
  for (const std::vector<Operation>* program : {&kSources, &kTwoLayer, &kColour, &kFilters, &kGeometric})
    for (const Operation& op : *program)
      if (op.first == opcode) return RunProgram(state, {op}, 256);
  // Opcodes in none of the lists, such as 9 or 51, end here. The empty loop is still needed, as
  // the library expects every benchmark to run its loop; the time shown is close to zero.
  for (auto _ : state) {
  }
}
// Both ends are included, giving 52 runs.
BENCHMARK(BM_Operation)->DenseRange(0, 51)->Unit(benchmark::kMicrosecond)->MinTime(0.05);

template <int32_t Size>
void BM_HwlDecode(benchmark::State& state) {
  const TestPicture picture = MakeTestPicture(Size, Size, true);
  const std::vector<uint8_t> file =
      EncodeHwlImage(picture.pixels.data(), Size, Size, true, HwlEncodeOptions{}, nullptr);
  // Encoding is done beforehand, so only decoding is timed, along with freeing the decoded image
  // at the end of each iteration.
  for (auto _ : state) benchmark::DoNotOptimize(DecodeHwlImage(std::span<const uint8_t>(file)).pixels.data());
}
BENCHMARK_TEMPLATE(BM_HwlDecode, 256)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_TEMPLATE(BM_HwlDecode, 1024)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Called after the benchmarks have finished, with times keyed by function name, template
  // argument included but without suffixes such as the minimum time.
  return glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes& t) {
    for (const char* size : {"256", "1024"}) {
      const double reference = t.Cpu(std::string("BM_HwlDecode<") + size + ">");
      // A decode benchmark left out by a filter reads as 0; skipping that size avoids dividing by
      // it.
      if (reference <= 0) continue;
      std::printf("ten operations / wavelet decode of the same picture, %s x %s (CPU time):", size, size);
      for (const char* name : {"Sources", "TwoLayer", "Colour", "Filters", "Geometric", "Material"}) {
        const double program = t.Cpu(std::string("BM_") + name + "<" + size + ">");
        // Both times are in milliseconds, so a program of 30 ms against a decode of 12 ms prints
        // 2.50.
        if (program > 0) std::printf(" %s %.2f", name, program / reference);
      }
      std::printf("\n");
    }
    // Already in milliseconds, the benchmark's display unit: 4.5 ms per program would print 90 ms.
    const double material = t.Cpu("BM_Material<256>");
    if (material > 0)
      std::printf("20 materials of ten operations at 256 x 256: %.0f ms of loading (CPU time)\n",
                  20 * material);
  });
}
