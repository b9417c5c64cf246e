// Scene test helpers: 3DS files written by the mesh tool's writer and read back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "mesh/load_3ds.h"
#include "write_3ds.h"

namespace glozmu::testing {

inline Scene ReadScene(const std::string& bytes) {
  Scene scene;
  Read3ds({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, scene);
  return scene;
}

// The 24-vertex cube of side 2 around the origin: four vertices and two triangles per side,
// mapping coordinates (0.25 in v everywhere), counter-clockwise seen from outside.
inline mesh::MeshObject Cube24(const std::string& name) {
  mesh::MeshObject cube;
  cube.name = name;
  const int sides[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
  for (int s = 0; s < 6; ++s) {
    const float sign = (s % 2) ? -1.0f : 1.0f;
    const int n = sides[s][2], a = sides[s][0], b = sides[s][1];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const uint16_t base = uint16_t(cube.vertices.size() / 3);
    for (const auto& c : corners) {
      float v[3];
      v[n] = sign;
      v[a] = c[0] * sign;
      v[b] = c[1];
      cube.vertices.insert(cube.vertices.end(), {v[0], v[1], v[2]});
      cube.texCoords.insert(cube.texCoords.end(), {c[0] > 0 ? 1.0f : 0.0f, 0.25f});
    }
    cube.faces.insert(cube.faces.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                         uint16_t(base + 2), uint16_t(base + 3)});
  }
  return cube;
}

}  // namespace glozmu::testing
