// Pixel planes at their largest size (256 x 256): the per-frame warp (as WarpMoveList picks it and
// each of its forms) against copying the plane's bytes once, drawing spline strokes (style 1, amount 4) and
// building a whole displacement table in one call (REFRESH with AMOUNT 1, the most a frame can ask for).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "layers2d/cpu_features.h"
#include "layers2d/move_list.h"
#include "layers2d/move_list_draw.h"
#include "layers2d/move_table.h"
#include "layers2d/warp.h"
#include "support/bench_report.h"

namespace {

using namespace glozmu;

constexpr uint32_t kSize = 256;

// A plane with two different finished tables, as a production's plane is after two REFRESH runs.
MoveList Plane() {
  MoveList list;
  CreateMoveList(list, kSize, kSize, 40, 90, 160);
  ComputeMoveTable(list, kSize * kSize, 2.5f, 0.1f, true);
  ComputeMoveTable(list, kSize * kSize, 0.1f, 0.5f, false);
  return list;
}

void BM_CopyPlane(benchmark::State& state) {
  MoveList list = Plane();
  for (auto _ : state) {
    std::memcpy(list.nextBuffer.data(), list.currentBuffer.data(),
                list.currentBuffer.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(list.nextBuffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPlane);

void BM_WarpMoveList(benchmark::State& state) {
  MoveList list = Plane();
  const MoveTable other = list.tableB;
  int32_t t = 0;
  for (auto _ : state) {
    WarpMoveList(list, list, other, t);
    t = (t + 997) & 32767;
    benchmark::DoNotOptimize(list.currentBuffer.data());
  }
}
BENCHMARK(BM_WarpMoveList);

// Each form of the warp on its own, so the ratios show what each step width gains.
void BM_WarpForm(benchmark::State& state, WarpPath path) {
  if (!WarpPathAvailable(path)) {
    state.SkipWithError("not available on this processor");
    return;
  }
  MoveList list = Plane();
  int32_t t = 0;
  for (auto _ : state) {
    WarpPixels(path, list.currentBuffer.data(), list.nextBuffer.data(), list.tableA.data(),
               list.tableB.data(), kSize, kSize * kSize, t);
    t = (t + 997) & 32767;
    benchmark::DoNotOptimize(list.nextBuffer.data());
  }
}
BENCHMARK_CAPTURE(BM_WarpForm, portable, WarpPath::kPortable);
BENCHMARK_CAPTURE(BM_WarpForm, SSE2, WarpPath::kSse2);
BENCHMARK_CAPTURE(BM_WarpForm, SSSE3, WarpPath::kSsse3);
BENCHMARK_CAPTURE(BM_WarpForm, AVX2, WarpPath::kAvx2);

void BM_DrawMoveListStyle1Amount4(benchmark::State& state) {
  MoveList list = Plane();
  const std::vector<float> levels(512, 0.25f);
  uint32_t frame = 0;
  for (auto _ : state) {
    DrawMoveListStyle(list, frame++, 1, 4, 0.01f, levels);
    benchmark::DoNotOptimize(list.currentBuffer.data());
  }
}
BENCHMARK(BM_DrawMoveListStyle1Amount4);

void BM_ComputeMoveTableWhole(benchmark::State& state) {
  MoveList list = Plane();
  float rotation = 0.1f;
  for (auto _ : state) {
    ComputeMoveTable(list, kSize * kSize, rotation, 0.3f, true);
    rotation += 0.01f;
    benchmark::DoNotOptimize(list.tableA.data());
  }
}
BENCHMARK(BM_ComputeMoveTableWhole);

}  // namespace

// Ratios by wall time and by processor time: on a shared machine the second is the steadier.
void PrintRatio(const bench::BenchTimes& times, const char* label, const std::string& name) {
  const double real = times.Real("BM_CopyPlane"), cpu = times.Cpu("BM_CopyPlane");
  if (real <= 0 || cpu <= 0) return;
  std::printf("%s: %.1f x memcpy of the plane (wall), %.1f x (processor)\n", label, times.Real(name) / real,
              times.Cpu(name) / cpu);
}

int main(int argc, char** argv) {
  DetectCpuFeatures();
  std::printf("WarpMoveList runs the %s form\n", WarpPathName(FastestWarpPath()));
  return bench::RunBenchmarks(argc, argv, [](const bench::BenchTimes& times) {
    std::printf("\n");
    PrintRatio(times, "WarpMoveList 256 x 256 (target <= 8)", "BM_WarpMoveList");
    for (const WarpPath path : kWarpPaths) {
      const std::string label = std::string("  the ") + WarpPathName(path) + " form alone";
      PrintRatio(times, label.c_str(), std::string("BM_WarpForm/") + WarpPathName(path));
    }
    PrintRatio(times, "DrawMoveListStyle style 1, amount 4", "BM_DrawMoveListStyle1Amount4");
    PrintRatio(times, "ComputeMoveTable, whole 256 x 256 table", "BM_ComputeMoveTableWhole");
  });
}
