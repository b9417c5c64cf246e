#include "mesh/flex_strips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/object_preparation.h"
#include "mesh/scene_fixtures.h"

namespace glozmu {
namespace {

SceneObject FlexCube(int32_t segments, float height, float stiffness) {
  mesh::MeshFile file;
  file.objects.push_back(testing::Cube24("BOX"));
  SceneObject o = testing::ReadScene(mesh::Write3ds(file)).objects[0];
  o.flex = 1;
  o.flexState.segments = segments;
  o.flexState.flexValue9 = height;
  o.flexState.flexValue10 = stiffness;
  o.flexState.flexValue3Scaled = 3;
  o.flexState.flexValue4 = -1;
  BuildEdgeList(o);
  BuildFlexStrips(o);
  return o;
}

TEST(FlexStrips, EvenSegmentCountsBecomeOddAndStripsFollowTheEdges) {
  for (int32_t segments : {4, 5}) {
    const SceneObject o = FlexCube(segments, 0, 0);
    const FlexState& f = o.flexState;
    EXPECT_EQ(f.segments, 5);
    EXPECT_EQ(o.vertexCount, 18 * 5);
    EXPECT_EQ(o.faceCount, 12 * 10);
    EXPECT_EQ(o.flexUseBoundingBox, 0);
    EXPECT_FLOAT_EQ(f.flexValue3Scaled, 3 * 0.3333f);
    EXPECT_EQ(f.flexInverseValue4, 0.0f);
    // With no height and no stiffness every strip vertex lies on its straight edge.
    for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
      int32_t a, b;
      FlexEdgeEndpoints(o, e, a, b);
      const Vec3 &A = f.sets[0].restPositions[size_t(a)], &B = f.sets[0].restPositions[size_t(b)];
      EXPECT_FLOAT_EQ(f.restLengths[size_t(e)], Vec3Length(Vec3{B.x - A.x, B.y - A.y, B.z - A.z}));
      const Vec3 ab{B.x - A.x, B.y - A.y, B.z - A.z};
      EXPECT_TRUE(Vec3Equal(o.vertices[size_t(5 * e)], A));
      EXPECT_TRUE(Vec3Equal(o.vertices[size_t(5 * e + 4)], B));
      float along = -1;
      for (int32_t i = 0; i < 5; ++i) {
        const Vec3& p = o.vertices[size_t(5 * e + i)];
        const Vec3 ap{p.x - A.x, p.y - A.y, p.z - A.z};
        Vec3 off;
        Vec3Cross(off, ap, ab);
        EXPECT_NEAR(Vec3Length(off), 0, 1e-5);  // on the line through A and B
        EXPECT_GT(Vec3Dot(ap, ab), along);      // and in order from A to B
        along = Vec3Dot(ap, ab);
      }
    }
  }
}

// Two triangles sharing the side of corners 1 and 2 of the first, split for a texture seam (the
// second face has its own copies). The copies drift apart in the simulation; the spring keeps
// running between two corners of the first face.
TEST(FlexStrips, SeamEdgeEndpointsStayTwoCornersWhenCopiesDrift) {
  SceneObject o;
  FlexState& f = o.flexState;
  f.baseFaces = {{0, 1, 2}, {3, 4, 5}};
  f.baseEdges = {{0, 1}, {0, kOpenEdgeBase}};
  f.baseVertexCount = 6;
  const Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p5{1, 1, 0}, away{7, 7, 7};
  const struct {
    const char* what;
    std::vector<Vec3> positions;  // vertices 0..5; 3 and 4 are the copies of 2 and 1
    int32_t a, b;
  } cases[] = {
      {"joined", {p0, p1, p2, p2, p1, p5}, 1, 2},
      {"copy of corner 2 drifted", {p0, p1, p2, away, p1, p5}, 1, 2},
      {"copy of corner 1 drifted", {p0, p1, p2, p2, away, p5}, 1, 2},
      {"both drifted", {p0, p1, p2, away, away, p5}, 1, 2},
      {"corners 0 and 2 shared", {p0, p1, p2, p2, p0, p5}, 0, 2},
  };
  for (const auto& c : cases) {
    int32_t a = -1, b = -1;
    FlexEdgeEndpoints(o, c.positions.data(), 0, a, b);
    EXPECT_EQ(a, c.a) << c.what;
    EXPECT_EQ(b, c.b) << c.what;
    FlexEdgeEndpoints(o, c.positions.data(), 1, a, b);  // open: corner 0 to corner 1
    EXPECT_EQ(a, 0) << c.what;
    EXPECT_EQ(b, 1) << c.what;
  }
}

TEST(FlexStrips, FacesPointOutwardAndUseStripVertices) {
  const SceneObject o = FlexCube(5, 0.2f, 0.5f);
  for (int32_t i = 0; i < o.faceCount; ++i) {
    const Face& f = o.faces[size_t(i)];
    ASSERT_LT(std::max({f.a, f.b, f.c}), o.vertexCount);
    const Vec3& p = o.vertices[size_t(f.a)];
    // The cube is centred on the origin: outward faces have normals along their position.
    EXPECT_GE(Vec3Dot(o.faceNormals[size_t(i)], p), -1e-6) << i;
  }
  EXPECT_FLOAT_EQ(o.boundingBox[7].x, 1.2f);
}

}  // namespace
}  // namespace glozmu
