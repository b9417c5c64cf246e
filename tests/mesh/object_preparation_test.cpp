/*
 * Checks the edge lists and tangents built for loaded meshes. Meshes are written as 3DS bytes and
 * read back first, so the builders work on what the reader produces. The quad and the grid run
 * through both edge builders, and the lists must agree in order as well as content. An edge pairs
 * a face with its neighbour or with an open-edge code.
 */
#include "mesh/object_preparation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "mesh/scene_fixtures.h"

namespace glozmu {
namespace {

SceneObject Loaded(const mesh::MeshObject& object) {
  mesh::MeshFile file;
  file.objects.push_back(object);
  return testing::ReadScene(mesh::Write3ds(file)).objects[0];
}

std::vector<std::pair<int, int>> EdgePairs(const SceneObject& o) {
  std::vector<std::pair<int, int>> pairs;
  for (int32_t i = 0; i < o.edgeCount; ++i)
    pairs.push_back({o.edges[size_t(i)].first, o.edges[size_t(i)].second});
  return pairs;
}

TEST(EdgeList, QuadSharesOneEdgeAndLeavesFourOpen) {
  mesh::MeshObject quad;
  quad.name = "QUAD";
  // Split vertices: the shared edge is found by position.
  quad.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
  quad.faces = {0, 1, 2, 3, 4, 5};
  SceneObject o = Loaded(quad);
  BuildEdgeList(o);
  // Face 0 shares its edge {2,0}: open edges from corners 0 and 1. Face 1 shares {0,1}.
  const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 65533}, {0, 65534}, {1, 65534}, {1, 65535}};
  EXPECT_EQ(EdgePairs(o), expected);
  // The copy already carries the first builder's list, so the pairwise builder must replace it,
  // not append to it.
  SceneObject literal = o;
  BuildEdgeListByPairs(literal);
  EXPECT_EQ(EdgePairs(literal), expected);
}

TEST(EdgeList, ClosedCubeHasEighteenSharedEdges) {
  SceneObject cube = Loaded(testing::Cube24("BOX"));
  BuildEdgeList(cube);
  // 12 triangles have 36 sides, and each side meets exactly one other: 36 / 2 = 18.
  ASSERT_EQ(cube.edgeCount, 18);
  for (const Edge& e : cube.edges) EXPECT_LT(e.second, kOpenEdgeBase);
  SceneObject dummy = NewDummyObject();
  BuildEdgeList(dummy);
  EXPECT_EQ(dummy.edgeCount, 0);
}

// The hashed search gives exactly the pairwise search's edges on a ragged mesh: a grid with
// duplicated, degenerate and coincident faces.
TEST(EdgeList, HashedSearchKeepsThePairwiseResult) {
  ResetRandom();
  mesh::MeshObject grid;
  grid.name = "GRID";
  const int n = 12;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      grid.vertices.insert(grid.vertices.end(), {float(x), float(y), float(RandomInt(2))});
  for (int i = 0; i < 300; ++i) {
    const auto corner = [&] { return uint16_t(RandomInt((n + 1) * (n + 1))); };
    const uint16_t a = corner();
    // Corners run from 0 to 168. The second is capped at 156, so a = 156 repeats its vertex and
    // makes a degenerate face.
    grid.faces.insert(grid.faces.end(), {a, uint16_t(std::min<int>(a + 1, n * (n + 1))), corner()});
  }
  SceneObject hashed = Loaded(grid);
  SceneObject pairs = hashed;
  BuildEdgeList(hashed);
  BuildEdgeListByPairs(pairs);
  // Keeps the comparison below from passing on two empty lists.
  EXPECT_GT(hashed.edgeCount, 300);
  EXPECT_EQ(EdgePairs(hashed), EdgePairs(pairs));
}

TEST(Tangents, FollowTheNormalCrossTheDiagonal) {
  mesh::MeshObject tri;
  tri.name = "TRI";
  tri.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  tri.faces = {0, 1, 2};
  SceneObject flat = Loaded(tri);
  ComputeTangents(flat);
  // Normal (0, 0, 1) cross a diagonal along (1, 1, 0) is (-1, 1, 0), or (-h, h) at unit length.
  // Normal cross that tangent gives the binormal (-h, -h).
  const float h = float(1 / std::sqrt(2.0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(flat.tangents[size_t(i)].x, -h, 1e-6);
    EXPECT_NEAR(flat.tangents[size_t(i)].y, h, 1e-6);
    EXPECT_NEAR(flat.binormals[size_t(i)].x, -h, 1e-6);
    EXPECT_NEAR(flat.binormals[size_t(i)].y, -h, 1e-6);
  }
}

}  // namespace
}  // namespace glozmu
