// Building 3DS files: from any mesh format assimp imports, from a primitive shape, plus keyframe
// tracks from a JSON file.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "write_3ds.h"

namespace glozmu::mesh {

struct ConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Meshes (bind-pose vertices, mapping coordinates, the node's global axes and origin as the mesh
// matrix), every node of the hierarchy (nodes without meshes as dummies) with position, rotation
// and scale keys relative to its parent (the animation's at 60 frames a second, else the node's own
// transform at frame 0), cameras and point lights.
MeshFile ImportWithAssimp(const std::string& path);

// cube (24 vertices), sphere, torus or plane, centred on the origin, with mapping coordinates.
MeshFile Primitive(const std::string& shape);

// {"nodes": [{"name": N, "position": [[frame, x, y, z, tension?], ...], "scale": [...],
//   "rotation": [[frame, angle, axis x, y, z], ...]}]}: tracks for objects of that name
// (a node is added when the file has none for it); "cameras": [{"name": N, "position": keys,
// "target": keys, "roll": [[frame, degrees], ...]}] adds keyframed cameras and "lights":
// [{"name": N, "position": [x, y, z], "color": [r, g, b]}] omni lights.
void AddTracks(MeshFile& file, const nlohmann::json& tracks);

}  // namespace glozmu::mesh
