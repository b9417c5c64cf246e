// A flat grid of triangles in the x-z plane at y = 0, facing -y (the render tests' camera): `columns`
// x `rows` cells over side x side units around the origin, mapping coordinates 0 ... repeat along x
// and z, counter-clockwise seen from the camera.
#pragma once

#include <cstdint>
#include <string>

#include "mesh/scene_fixtures.h"
#include "write_3ds.h"

namespace glozmu::testing {

inline mesh::MeshObject GridPlane(const std::string& name, int columns, int rows, float side, float repeat) {
  mesh::MeshObject plane;
  plane.name = name;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      const float fx = float(i) / float(columns), fz = float(j) / float(rows);
      plane.vertices.insert(plane.vertices.end(), {(fx - 0.5f) * side, 0, (fz - 0.5f) * side});
      plane.texCoords.insert(plane.texCoords.end(), {fx * repeat, fz * repeat});
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const uint16_t a = uint16_t(j * (columns + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + columns + 2),
                     d = uint16_t(a + columns + 1);
      plane.faces.insert(plane.faces.end(), {a, b, c, a, c, d});
    }
  return plane;
}

// The plane alone in a scene, written as a 3DS file and read back.
inline Scene PlaneScene(const mesh::MeshObject& plane) {
  mesh::MeshFile file;
  file.objects.push_back(plane);
  return ReadScene(mesh::Write3ds(file));
}

}  // namespace glozmu::testing
