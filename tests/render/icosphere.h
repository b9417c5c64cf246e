// A sphere of triangles for soft-body tests and benchmarks: an icosahedron whose faces are split
// into four `levels` times, every vertex shared by its faces (12, 42, 162, 642 vertices), faces
// counter-clockwise seen from outside.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "write_3ds.h"

namespace glozmu::testing {

// The splitting gives 20 x 4^levels faces over 10 x 4^levels + 2 vertices, so the 16-bit face
// indices suffice up to level 6 (40962 vertices); level 7 would need 163842. Midpoints stay on the
// flat faces of the icosahedron through all the levels, and one pass at the end moves every point
// out to the radius.
inline mesh::MeshObject Icosphere(const std::string& name, int levels, float radius, float cx, float cy,
                                  float cz) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<std::array<double, 3>> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                           {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                           {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                           {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<int, int>, int> middles;
    const auto middle = [&](int a, int b) {
      // Ordered, so that the two faces sharing an edge, which walk it in opposite directions, find
      // the same midpoint. The pair holds references to the lambda's own copies of a and b, which
      // live as long as it does.
      const auto key = std::minmax(a, b);
      const auto found = middles.find(key);
      if (found != middles.end()) return found->second;
      const auto &p = points[size_t(a)], &q = points[size_t(b)];
      // The new point is computed in full before push_back can move the storage p and q refer to;
      // neither may be read after this.
      points.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
      return middles[key] = int(points.size() - 1);
    };
    std::vector<std::array<int, 3>> split;
    for (const auto& f : faces) {
      const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
      // Three corner triangles and the middle one, each in its parent's turning order.
      split.insert(split.end(), {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}});
    }
    faces = split;
  }
  mesh::MeshObject sphere;
  sphere.name = name;
  for (const auto& p : points) {
    const double scale = radius / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    sphere.vertices.insert(sphere.vertices.end(),
                           {float(cx + p[0] * scale), float(cy + p[1] * scale), float(cz + p[2] * scale)});
  }
  for (const auto& f : faces)
    sphere.faces.insert(sphere.faces.end(), {uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2])});
  return sphere;
}

}  // namespace glozmu::testing
