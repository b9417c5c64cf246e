// Scene loading steps on a 50,000-face mesh: reading the 3DS file (with the merged normals), the
// edge list a SHADOW object needs and the strips of a FLEX object. The edge search compares only
// faces that share a corner position (hashed); on a 5,000-face mesh it is measured against
// comparing every pair of faces, which gives the same edges in the same order.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "mesh/flex_strips.h"
#include "mesh/load_3ds.h"
#include "mesh/object_preparation.h"
#include "support/bench_report.h"
#include "write_3ds.h"

namespace glozmu {
namespace {

// A wavy grid of quads with its vertices split along every tenth row, as texture seams split them.
std::string GridFile(int columns, int rows) {
  mesh::MeshObject grid;
  grid.name = "GRID";
  for (int y = 0; y <= rows; ++y)
    for (int copy = 0; copy < (y % 10 == 5 ? 2 : 1); ++copy)
      for (int x = 0; x <= columns; ++x)
        grid.vertices.insert(grid.vertices.end(), {float(x), float(y), float((x * 7 + y * 3) % 5) * 0.1f});
  std::vector<int> rowStart;
  int index = 0;
  for (int y = 0; y <= rows; ++y) {
    rowStart.push_back(index);
    index += (columns + 1) * (y % 10 == 5 ? 2 : 1);
  }
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      // The upper row of a split row uses its second copy.
      const int top = rowStart[size_t(y)] + (y % 10 == 5 ? columns + 1 : 0);
      const uint16_t a = uint16_t(top + x), b = uint16_t(a + 1), c = uint16_t(rowStart[size_t(y + 1)] + x),
                     d = uint16_t(c + 1);
      grid.faces.insert(grid.faces.end(), {a, b, d, a, d, c});
    }
  mesh::MeshFile file;
  file.objects.push_back(grid);
  return mesh::Write3ds(file);
}

const std::string& Large() {
  static const std::string bytes = GridFile(160, 157);  // 50,240 faces
  return bytes;
}
const std::string& Small() {
  static const std::string bytes = GridFile(50, 50);  // 5,000 faces
  return bytes;
}

Scene Read(const std::string& bytes) {
  Scene scene;
  Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  return scene;
}

void BM_Read3ds50k(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Read(Large()).objectCount);
}
BENCHMARK(BM_Read3ds50k)->Unit(benchmark::kMillisecond);

void BM_EdgeList50k(benchmark::State& state) {
  const SceneObject object = Read(Large()).objects[0];
  for (auto _ : state) {
    SceneObject o = object;
    BuildEdgeList(o);
    benchmark::DoNotOptimize(o.edgeCount);
  }
}
BENCHMARK(BM_EdgeList50k)->Unit(benchmark::kMillisecond);

void BM_FlexStrips50k(benchmark::State& state) {
  SceneObject object = Read(Large()).objects[0];
  BuildEdgeList(object);
  object.flex = 1;
  object.flexState.segments = 5;
  for (auto _ : state) {
    SceneObject o = object;
    BuildFlexStrips(o);
    benchmark::DoNotOptimize(o.faceCount);
  }
}
BENCHMARK(BM_FlexStrips50k)->Unit(benchmark::kMillisecond);

void BM_EdgeListHashed5k(benchmark::State& state) {
  const SceneObject object = Read(Small()).objects[0];
  for (auto _ : state) {
    SceneObject o = object;
    BuildEdgeList(o);
    benchmark::DoNotOptimize(o.edgeCount);
  }
}
BENCHMARK(BM_EdgeListHashed5k)->Unit(benchmark::kMillisecond);

void BM_EdgeListPairwise5k(benchmark::State& state) {
  const SceneObject object = Read(Small()).objects[0];
  for (auto _ : state) {
    SceneObject o = object;
    BuildEdgeListByPairs(o);
    benchmark::DoNotOptimize(o.edgeCount);
  }
}
BENCHMARK(BM_EdgeListPairwise5k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glozmu

int main(int argc, char** argv) {
  using glozmu::bench::BenchTimes;
  return glozmu::bench::RunBenchmarks(argc, argv, [](const BenchTimes& t) {
    const double read = t.Cpu("BM_Read3ds50k"), edges = t.Cpu("BM_EdgeList50k"),
                 flex = t.Cpu("BM_FlexStrips50k");
    if (read > 0 && edges > 0 && flex > 0)
      std::printf(
          "50,240 faces (CPU): read %.1f ms, SHADOW edge list %.1f ms (%.2fx the read), FLEX strips %.1f ms "
          "(%.2fx)\n",
          read, edges, edges / read, flex, flex / read);
    const double hashed = t.Cpu("BM_EdgeListHashed5k"), pairs = t.Cpu("BM_EdgeListPairwise5k");
    if (hashed > 0 && pairs > 0)
      std::printf("5,000 faces (CPU): edge list hashed %.2f ms, every pair of faces %.1f ms: %.0fx faster\n",
                  hashed, pairs, pairs / hashed);
  });
}
