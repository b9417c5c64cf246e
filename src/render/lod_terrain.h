// Level-of-detail terrain: every frame the terrain's mesh is rebuilt from its height map by a
// quadtree refined near the camera and over rough ground (the error map), with subtrees outside
// the view dropped. Each leaf becomes a fan of up to eight triangles that leaves out the midpoint
// of a side next to a coarser neighbour, so that no cracks open. While the mesh is built, the
// objects of the object map are placed on subdivided nodes; they are drawn after the ground,
// turned about z by their cell's height.
//
// The grid lies in the x-y plane, centred on the origin, z up: grid point (gx, gy) sits at
// ((gx / w - 0.5) scale.x, (gy / h - 0.5) scale.y, height / 255 scale.z).
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

constexpr int32_t kMaxPlacedObjects = 300;

// The node states of the last build (one byte per grid point, kept so that building allocates only
// when a grid grows) and whether the placement limit has been reported.
struct LodTerrainState {
  std::vector<uint8_t> nodeStates;
  bool placementLimitReported = false;
};
extern LodTerrainState gLodTerrain;
void ResetLodTerrain();

// Rebuilds `ground` (vertices, texture coordinates, faces and their counts; the arrays only grow,
// in steps of 4096) for a camera at cameraPosition in the terrain's coordinates, under the current
// model-view and projection (the view test). Fills the terrain's placement list, at most 300
// records (the rest are left out, reported once); returns how many.
int32_t BuildLodMesh(SceneObject& ground, LodTerrain& terrain, const Vec3& cameraPosition);

// Builds and draws the terrain object of the terrain's scene and the objects placed on it
// (without light positions: bump, toon and shadow materials mean nothing on them). A terrain whose
// scene or object does not exist draws nothing.
void DrawLodTerrain(LodTerrain& terrain, int32_t frame, const Vec3& cameraPosition);

}  // namespace glozmu
