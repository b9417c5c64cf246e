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

// Meshes (world-space vertices, mapping coordinates, a mesh matrix at the node's origin), the node
// hierarchy, animation channels as keyframe tracks (at 60 frames a second), cameras and point lights.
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
