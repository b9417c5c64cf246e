/*
 * Builds and draws a height-map ground whose triangles thin out with distance. BuildLodMesh marks
 * the whole grid untouched, lets Refine write a state at the centre of each quadtree node it
 * reaches, then lets Emit walk the same tree to write leaf triangles and placement records. Refine
 * has to finish first, since a leaf reads its neighbours' states to choose its triangles.
 * DrawLodTerrain runs the build, then draws the ground and the placed objects from the result.
 */
#include "render/lod_terrain.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

#include "render/object_drawing.h"
#include "render/window_projection.h"
#include "mesh/scene_table.h"

namespace glozmu {

LodTerrainState gLodTerrain;

void ResetLodTerrain() { gLodTerrain = LodTerrainState{}; }

namespace {

using D = double;

// A node dropped by the view test is marked kOutside rather than left untouched, so a leaf beside
// it still finds a neighbour of its own size and keeps its side midpoint.
constexpr uint8_t kLeaf = 0, kSubdivided = 1, kUntouched = 0x80, kOutside = 0xFF;
constexpr int32_t kGrowth = 4096;
constexpr D kInverse255 = 0.003921568;

// How far from the camera a node keeps subdividing, in node sizes, by quality 0 ... 4.
constexpr D kDistanceFactors[5] = {1.5, 2.25, 3.0, 3.75, 4.5};
constexpr D kRoughnessFactor = 1.0;

// One build: the terrain, its ground object, the camera and the view, shared by the recursion.
struct Build {
  LodTerrain& t;
  SceneObject& ground;
  Vec3 camera;
  D distanceFactor = 1.5;
  WindowProjection view{};
  int32_t w = 0, h = 0;
  uint8_t* states = nullptr;

  // The masks wrap a coordinate round the grid, which needs power-of-two dimensions: with w = 256,
  // gx = -1 reads column 255 and gx = 256 reads column 0.
  uint8_t& State(int32_t gx, int32_t gy) const {
    return states[size_t(gy & (h - 1)) * size_t(w) + size_t(gx & (w - 1))];
  }
  uint8_t Height(int32_t gx, int32_t gy) const {
    return t.heightMap[size_t(gy & (h - 1)) * size_t(w) + size_t(gx & (w - 1))];
  }
  // The coordinate is not wrapped here, so gx = w gives +0.5 scale, the far edge, although its
  // height comes from column 0.
  float X(int32_t gx) const { return float((D(gx) / w - 0.5) * t.scale[0]); }
  float Y(int32_t gy) const { return float((D(gy) / h - 0.5) * t.scale[1]); }
  float Z(uint8_t height) const { return float(height * kInverse255 * t.scale[2]); }
};

// A node is a centre with two half sizes, and children halve both until either reaches 1. On a
// power-of-two grid no two nodes share a centre, so one byte per grid point holds the whole tree.
void Refine(Build& b, int32_t cx, int32_t cy, int32_t hx, int32_t hy) {
  uint8_t& state = b.State(cx, cy);
  if (hx == 1 || hy == 1) {
    state = kLeaf;
    return;
  }
  const Vec3 d{float(D(b.camera.x) - b.X(cx)), float(D(b.camera.y) - b.Y(cy)), b.camera.z};
  const int32_t size = 2 * hx;
  // Roughness can only lengthen the distance: an error of 40 gives 2.5 at size 16, but 0.625 at
  // size 64, which is raised to 1.
  const float r =
      float(std::max(b.t.errorMap[size_t(cy) * size_t(b.w) + size_t(cx)] * kRoughnessFactor / size, 1.0));
  // At quality 0 with size 16 and r = 2.5 the limit is 1.5 x 16 x 2.5 = 60; a camera farther away
  // makes the node a leaf.
  const float f = float(Vec3Length(d) / (b.distanceFactor * size * r));
  if (f > 1) {
    state = kLeaf;
    return;
  }
  // Only medium nodes pay for the eight projections: the few huge ones are nearly always in
  // view and the many tiny ones are cheaper drawn than tested.
  if (hx < b.w / 8 && hy < b.h / 8 && hx > 2 && hy > 2) {
    // On a 256 x 256 grid this point is reached for half sizes 16, 8 and 4. The box spans the full
    // height range, so it needs no look at the heights inside the node.
    const float lo[3] = {b.X(cx - hx), b.Y(cy - hy), 0};
    const float hi[3] = {b.X(cx + hx), b.Y(cy + hy), b.t.scale[2]};
    BoxCorners(lo, hi, b.ground.boundingBox);  // scratch: the ground is never box-culled
    if (BoxOutsideView(b.view, b.ground.boundingBox)) {
      state = kOutside;
      return;
    }
  }
  state = kSubdivided;
  const int32_t qx = hx / 2, qy = hy / 2;
  Refine(b, cx - qx, cy - qy, qx, qy);
  Refine(b, cx - qx, cy + qy, qx, qy);
  Refine(b, cx + qx, cy + qy, qx, qy);
  Refine(b, cx + qx, cy - qy, qx, qy);
}

// The margin of 10 covers one leaf, which adds 9 vertices and at most 8 faces, so this must run
// before each leaf is written.
void GrowArrays(SceneObject& o, int32_t& maxVertices, int32_t& maxFaces) {
  while (maxVertices <= o.vertexCount + 10) maxVertices += kGrowth;
  while (maxFaces <= o.faceCount + 10) maxFaces += kGrowth;
  if (o.vertices.size() < size_t(maxVertices)) {
    o.vertices.resize(size_t(maxVertices));
    o.texCoords.resize(size_t(maxVertices));
    // EmitLeaf writes no normals; new vertices get theirs, straight up, from this fill.
    o.normals.resize(size_t(maxVertices), Vec3{0, 0, 1});
  }
  if (o.faces.size() < size_t(maxFaces)) o.faces.resize(size_t(maxFaces));
}

// Map value 0 means no object and value n means object n - 1. Only subdivided nodes come here, so
// an object vanishes once its node is far enough away to become a leaf.
void Place(Build& b, int32_t cx, int32_t cy) {
  const uint8_t value = b.t.objectMap[size_t(cy) * size_t(b.w) + size_t(cx)];
  if (value == 0) return;
  if (b.t.placedObjectCount >= kMaxPlacedObjects) {
    if (!gLodTerrain.placementLimitReported)
      std::fprintf(stderr, "glozmu: terrain %s places more than %d objects; the rest are left out\n",
                   b.t.name.c_str(), kMaxPlacedObjects);
    gLodTerrain.placementLimitReported = true;
    return;
  }
  PlacedObject& p = b.t.placedObjects[size_t(b.t.placedObjectCount++)];
  const uint8_t height = b.Height(cx, cy);
  p.objectIndex = value - 1;
  // In degrees, as glRotatef takes it: height 100 turns the object by 140 degrees.
  p.angle = float(1.4 * height);
  p.position = {b.X(cx), b.Y(cy), b.Z(height)};
}

void EmitLeaf(Build& b, int32_t cx, int32_t cy, int32_t hx, int32_t hy) {
  SceneObject& o = b.ground;
  GrowArrays(o, b.t.maxVertices, b.t.maxFaces);
  // The centre, then the corners and side midpoints counter-clockwise from (-, -).
  const int32_t grid[9][2] = {{cx, cy},           {cx - hx, cy - hy}, {cx, cy - hy},
                              {cx + hx, cy - hy}, {cx + hx, cy},      {cx + hx, cy + hy},
                              {cx, cy + hy},      {cx - hx, cy + hy}, {cx - hx, cy}};
  const int32_t base = o.vertexCount;
  // Leaves share no vertices: each writes its own nine, and its faces index them from base, the
  // centre.
  for (const auto& g : grid) {
    const size_t v = size_t(o.vertexCount++);
    o.vertices[v] = {b.X(g[0]), b.Y(g[1]), b.Z(b.Height(g[0], g[1]))};
    o.texCoords[v] = {float(D(g[0]) / b.w), float(D(g[1]) / b.h)};
  }
  // Per side: its neighbour's centre, the corner it starts from, its midpoint and its end.
  const struct {
    int32_t nx, ny, from, middle, to;
  } sides[4] = {{cx, cy - 2 * hy, 1, 2, 3},
                {cx + 2 * hx, cy, 3, 4, 5},
                {cx, cy + 2 * hy, 5, 6, 7},
                {cx - 2 * hx, cy, 7, 8, 1}};
  for (const auto& s : sides) {
    auto add = [&](int32_t v1, int32_t v2) { o.faces[size_t(o.faceCount++)] = {base, base + v1, base + v2}; };
    // An untouched neighbour lies in a coarser area: its side has no midpoint vertex.
    if (b.State(s.nx, s.ny) == kUntouched) {
      // The state was read where a neighbour of equal size has its centre, two half sizes away.
      // One triangle then spans the whole side, so a leaf with one coarser neighbour has 7 faces
      // instead of 8.
      add(s.from, s.to);
    } else {
      add(s.from, s.middle);
      add(s.middle, s.to);
    }
  }
}

void Emit(Build& b, int32_t cx, int32_t cy, int32_t hx, int32_t hy) {
  const uint8_t state = b.State(cx, cy);
  if (state == kLeaf) {
    EmitLeaf(b, cx, cy, hx, hy);
  } else if (state == kSubdivided) {
    Place(b, cx, cy);
    const int32_t qx = hx / 2, qy = hy / 2;
    Emit(b, cx - qx, cy - qy, qx, qy);
    Emit(b, cx - qx, cy + qy, qx, qy);
    Emit(b, cx + qx, cy + qy, qx, qy);
    Emit(b, cx + qx, cy - qy, qx, qy);
  }
}

// Both dimensions must be at least 2 because the recursion stops at half size 1, which a start
// from 0 would never meet.
bool TerrainUsable(const LodTerrain& t) {
  if (t.gridWidth < 2 || t.gridHeight < 2) return false;
  const size_t cells = size_t(t.gridWidth) * size_t(t.gridHeight);
  return t.heightMap.size() >= cells && t.errorMap.size() >= cells && t.objectMap.size() >= cells;
}

// A blended object draws over what is there without writing depth, from both sides.
void DrawWithItsBlending(SceneObject& o, const Scene& scene, int32_t frame) {
  if (o.blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(o.blendSource), GLenum(o.blendDest));
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
  }
  DrawObject(o, scene, frame, nullptr);
  // Fixed values are set here, not the earlier ones, so callers must come with blending off and
  // with depth writing and culling on.
  if (o.blended) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }
}

}  // namespace

int32_t BuildLodMesh(SceneObject& ground, LodTerrain& t, const Vec3& cameraPosition) {
  ground.vertexCount = 0;
  ground.faceCount = 0;
  t.placedObjectCount = 0;
  if (!TerrainUsable(t)) return 0;
  const size_t cells = size_t(t.gridWidth) * size_t(t.gridHeight);
  std::vector<uint8_t>& states = gLodTerrain.nodeStates;
  if (states.size() < cells) states.resize(cells);
  // States left by the previous build, perhaps of another terrain, would pass for neighbours and
  // put midpoints on the wrong sides.
  std::fill_n(states.begin(), cells, kUntouched);
  Build b{t, ground, cameraPosition};
  b.distanceFactor = kDistanceFactors[std::clamp(t.lodQuality, 0, 4)];
  b.w = t.gridWidth;
  b.h = t.gridHeight;
  b.states = states.data();
  ReadWindowProjection(b.view);
  Refine(b, b.w / 2, b.h / 2, b.w / 2, b.h / 2);
  Emit(b, b.w / 2, b.h / 2, b.w / 2, b.h / 2);
  return t.placedObjectCount;
}

void DrawLodTerrain(LodTerrain& t, int32_t frame, const Vec3& cameraPosition) {
  if (t.sceneIndex < 0 || t.sceneIndex >= SceneCount()) return;
  Scene& scene = gSceneTable.scenes[size_t(t.sceneIndex)];
  const int32_t objects = SceneObjectCount(scene);
  if (t.objectIndex < 0 || t.objectIndex >= objects) return;
  SceneObject& ground = scene.objects[size_t(t.objectIndex)];
  t.placedObjectCount = BuildLodMesh(ground, t, cameraPosition);
  glPushMatrix();
  // Refine has used the ground's bounding box as scratch, so a box test in DrawObject would judge
  // the whole ground by one node.
  ground.boxCulling = 0;
  DrawWithItsBlending(ground, scene, frame);
  glPopMatrix();
  // The last object of the terrain's scene is the ground itself.
  for (int32_t k = 0; k < t.placedObjectCount; ++k) {
    const PlacedObject& p = t.placedObjects[size_t(k)];
    // A map value can name an object the scene does not have; the bound of objects - 1 also keeps
    // the ground from being placed on itself.
    if (p.objectIndex < 0 || p.objectIndex >= objects - 1) continue;
    glPushMatrix();
    glTranslatef(p.position.x, p.position.y, p.position.z);
    glRotatef(p.angle, 0, 0, 1);
    DrawWithItsBlending(scene.objects[size_t(p.objectIndex)], scene, frame);
    glPopMatrix();
  }
}

}  // namespace glozmu
