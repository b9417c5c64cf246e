/*
 * Checks the taper-twist, wobble and bend deformers on a four-vertex mesh, without drawing
 * anything. Each deformer is expected to compute the vertices afresh from the undeformed copy in
 * vertex frame 0, never from its own last result, and then to bring the bounding box up to date,
 * with face normals too for a shadow caster. Every test builds its own mesh, so no deformation
 * carries over.
 */
#include "render/mesh_deformers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace glozmu {
namespace {

// A small lumpy mesh with its undeformed copy in vertex frame 0, off-centre pivot.
SceneObject Source() {
  SceneObject o = NewMeshObject("BLOB");
  o.vertices = {{1, 0, 0}, {0, 1, 0.5f}, {-0.5f, -1, 1}, {0.25f, 0.5f, -1}};
  o.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0, 0.8f}};
  o.faces = {{0, 1, 2}, {0, 2, 3}};
  // Only sized here, not computed: the shadow test relies on the deformer to fill them in.
  o.faceNormals.resize(2);
  o.vertexCount = 4;
  o.faceCount = 2;
  o.pivot = Vec3{0.5f, -1, 2};
  o.vertexFrames[0] = o.vertices;
  o.normalFrames[0] = o.normals;
  o.vertexFrameCount = 1;
  return o;
}

using Deformer = std::function<void(SceneObject&)>;

TEST(MeshDeformers, NeutralParametersGiveBackTheMesh) {
  const struct {
    const char* name;
    Deformer run;
    float tolerance;  // the bend is only practically none
  } cases[] = {
      {"taper-twist", [](SceneObject& o) { TaperTwistObject(o, 0, 0, 0, 0, 0, 0, 0); }, 0},
      {"wobble amplitude 0", [](SceneObject& o) { WobbleObject(o, 0, 1, 2, 3, 4, 5, 6, 0); }, 0},
      {"wobble zero phases", [](SceneObject& o) { WobbleObject(o, 0, 0, 0, 0, 0, 0, 0, 0.7f); }, 0},
      {"bend", [](SceneObject& o) { BendObject(o, 0, 0, 0.0000005f, -0.000001f); }, 2e-5f},
  };
  for (const auto& c : cases) {
    SceneObject o = Source();
    // Spoils the current vertices, so the comparison below passes only if the deformer rewrote
    // them from frame 0.
    for (Vec3& v : o.vertices) v = Vec3{9, 9, 9};
    c.run(o);
    for (size_t i = 0; i < o.vertices.size(); ++i) {
      EXPECT_NEAR(o.vertices[i].x, o.vertexFrames[0][i].x, c.tolerance) << c.name << " " << i;
      EXPECT_NEAR(o.vertices[i].y, o.vertexFrames[0][i].y, c.tolerance) << c.name << " " << i;
      EXPECT_NEAR(o.vertices[i].z, o.vertexFrames[0][i].z, c.tolerance) << c.name << " " << i;
    }
    // Corner 7 of the box holds the maxima and corner 0 the minima; vertex 2, at (-0.5, -1, 1),
    // supplies both values.
    EXPECT_NEAR(o.boundingBox[7].z, 1, c.tolerance) << c.name;
    EXPECT_NEAR(o.boundingBox[0].y, -1, c.tolerance) << c.name;
  }
}

TEST(MeshDeformers, DeformationsDoNotAccumulateAndRefreshTheBox) {
  SceneObject o = Source();
  TaperTwistObject(o, 0, 0.3f, 0.2f, 0.1f, 0.5f, 0.5f, 0.5f);
  const std::vector<Vec3> once = o.vertices;
  // The same call on the already deformed mesh: starting from the current vertices would deform it
  // twice and move x.
  TaperTwistObject(o, 0, 0.3f, 0.2f, 0.1f, 0.5f, 0.5f, 0.5f);
  for (size_t i = 0; i < once.size(); ++i) EXPECT_EQ(o.vertices[i].x, once[i].x) << i;
  float hi = -1e9f;
  for (const Vec3& v : o.vertices) hi = std::max(hi, v.x);
  EXPECT_EQ(o.boundingBox[7].x, hi);
  // Wobble with zero phases and frequencies scales nothing; with an amplitude and phase it does.
  WobbleObject(o, 0, 1, 0, 0, 0, 0, 0, 0.5f);
  EXPECT_NE(o.vertices[0].x, o.vertexFrames[0][0].x);
}

TEST(MeshDeformers, ShadowCastersGetFreshFaceNormals) {
  SceneObject o = Source();
  o.castsShadow = 1;
  BendObject(o, 0, 0.5f, 0.4f, 0.3f);
  // Read after the bend, so the expected normal belongs to the deformed face 0, 1, 2 and not to
  // the source.
  const Vec3 &a = o.vertices[0], &b = o.vertices[1], &c = o.vertices[2];
  const Vec3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
  Vec3 want;
  Vec3Cross(want, ab, ac);
  EXPECT_NEAR(o.faceNormals[0].x, want.x, 1e-5);
  EXPECT_NEAR(o.faceNormals[0].z, want.z, 1e-5);
}

TEST(MeshDeformers, NothingHappensOutsideTheViewForDummiesOrWithoutASource) {
  const struct {
    const char* name;
    std::function<void(SceneObject&)> change;
  } cases[] = {
      {"not visible", [](SceneObject& o) { o.visible = 0; }},
      {"dummy", [](SceneObject& o) { o.isDummy = 1; }},
      {"no source frame", [](SceneObject& o) { o.vertexFrameCount = 0; }},
      {"source shorter than the mesh", [](SceneObject& o) { o.vertexFrames[0].clear(); }},
  };
  for (const auto& c : cases) {
    SceneObject o = Source();
    c.change(o);
    const std::vector<Vec3> before = o.vertices;
    // Strong parameters, so a deformer that ran in spite of the case's condition would move the
    // vertices. In the last case the frame count is still 1, so the count alone does not show that
    // the frame is empty.
    BendObject(o, 0, 1, 1, 1);
    TaperTwistObject(o, 0, 1, 1, 1, 1, 1, 1);
    WobbleObject(o, 0, 1, 1, 1, 1, 1, 1, 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(o.vertices[i].y, before[i].y) << c.name;
  }
}

}  // namespace
}  // namespace glozmu
