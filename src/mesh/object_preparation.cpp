/*
 * Turns an object's faces into an edge list and its vertex normals into tangent frames. Both edge
 * builders start with Refuse, which empties the old list, then match each face against others by
 * corner position, store a pair the first time it turns up, and append the face's open edges right
 * after its pairs. BuildEdgeList narrows the search to faces that meet at a position, while
 * BuildEdgeListByPairs tries them all, and the two must keep producing the same order.
 * ComputeTangents needs the object's normals to be filled already.
 */
#include "mesh/object_preparation.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "core/warnings.h"
#include "mesh/mesh_normals.h"

namespace glozmu {
namespace {

// Face numbers must stay below kOpenEdgeBase, or a second face could not be told from an open-edge
// marker. The markers run from 65533 to 65535, which is the last value a uint16_t holds.
constexpr int32_t kMaxEdgeFaces = kOpenEdgeBase;

// Corners of q that share a position with a corner of r, scanning q's corners and for each r's,
// stopping after two matches. Returns true for two distinct corners.
template <typename Same>
bool SharedCorners(const Face& q, const Face& r, Same same, int& s0, int& s1) {
  int found[2];
  int count = 0;
  for (int i = 0; i < 3 && count < 2; ++i)
    for (int j = 0; j < 3 && count < 2; ++j)
      if (same(q[i], r[j])) found[count++] = i;
  // When r has two corners at one position, a single corner of q can match both and fill both
  // slots with the same number. That names no edge, so the pair is refused.
  if (count != 2 || found[0] == found[1]) return false;
  s0 = found[0];
  s1 = found[1];
  return true;
}

// Edge k runs from corner k to corner (k + 1) mod 3: {0,1} is 0, {1,2} is 1, {2,0} is 2.
int EdgeOfCorners(int s, int t) {
  const int lo = std::min(s, t), hi = std::max(s, t);
  // The lower corner is the edge number except for the closing edge: {1,2} gives 1, but {0,2} must
  // give 2, not 0.
  return (lo == 0 && hi == 2) ? 2 : lo;
}

// Every edge of the face that no other face shares is open. (Counting corner uses and pairing
// corners used fewer than twice would also pick the shared edge when its corners come first.)
void AppendOpenEdges(SceneObject& object, int32_t q, const bool shared[3]) {
  for (int k = 0; k < 3; ++k)
    if (!shared[k]) object.edges.push_back({uint16_t(q), uint16_t(kOpenEdgeBase + k)});
}

// Returns true when the object gets no edges. The list is cleared before any test, so a refused
// object never keeps edges from an earlier call.
bool Refuse(SceneObject& object) {
  object.edges.clear();
  object.edgeCount = 0;
  if (object.isDummy) return true;
  if (object.faceCount > kMaxEdgeFaces) {
    Warn("object %s has %d faces, more than edge lists hold (%d); no edges", object.name.c_str(),
         object.faceCount, kMaxEdgeFaces);
    return true;
  }
  // Three per face is the size reached when every edge is open; the builders trim the excess at
  // the end.
  object.edges.reserve(size_t(object.faceCount) * 3);
  return false;
}

// The smaller number goes into the high half, so (5, 2) and (2, 5) give the same key and a pair is
// recognised from either of its faces.
uint64_t PairKey(int32_t a, int32_t b) {
  return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b));
}

}  // namespace

void BuildEdgeList(SceneObject& object) {
  if (Refuse(object)) return;
  const std::vector<int32_t> classes = PositionClasses(object.vertices.data(), object.vertexCount);
  const auto same = [&](int32_t a, int32_t b) { return classes[size_t(a)] == classes[size_t(b)]; };
  // Faces by the positions of their corners.
  std::vector<std::vector<int32_t>> facesAt(size_t(object.vertexCount));
  // Faces are filed under the class of each corner. Since f only rises, comparing with the last
  // entry is enough to keep a face with two corners at one position from being listed twice.
  for (int32_t f = 0; f < object.faceCount; ++f)
    for (int k = 0; k < 3; ++k) {
      std::vector<int32_t>& list = facesAt[size_t(classes[size_t(object.faces[size_t(f)][k])])];
      if (list.empty() || list.back() != f) list.push_back(f);
    }
  std::unordered_set<uint64_t> shared;
  std::vector<int32_t> candidates;
  for (int32_t q = 0; q < object.faceCount; ++q) {
    const Face& face = object.faces[size_t(q)];
    candidates.clear();
    for (int k = 0; k < 3; ++k) {
      const std::vector<int32_t>& list = facesAt[size_t(classes[size_t(face[k])])];
      candidates.insert(candidates.end(), list.begin(), list.end());
    }
    // Sorting restores ascending face order, the order in which BuildEdgeListByPairs meets the
    // faces, and lets unique drop a neighbour that was found through several corners.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    bool sharedEdges[3] = {false, false, false};
    for (int32_t r : candidates) {
      int s0, s1;
      if (r == q || !SharedCorners(face, object.faces[size_t(r)], same, s0, s1)) continue;
      // Marked even when the pair is already stored: on the second face's turn its side would
      // otherwise be appended as open.
      sharedEdges[EdgeOfCorners(s0, s1)] = true;
      if (shared.insert(PairKey(q, r)).second) object.edges.push_back({uint16_t(q), uint16_t(r)});
    }
    AppendOpenEdges(object, q, sharedEdges);
  }
  object.edgeCount = int32_t(object.edges.size());
  object.edges.shrink_to_fit();
}

void BuildEdgeListByPairs(SceneObject& object) {
  if (Refuse(object)) return;
  const auto same = [&](int32_t a, int32_t b) { return VertexPositionsEqual(object.vertices.data(), a, b); };
  for (int32_t q = 0; q < object.faceCount; ++q) {
    bool sharedEdges[3] = {false, false, false};
    for (int32_t r = 0; r < object.faceCount; ++r) {
      int s0, s1;
      if (r == q || !SharedCorners(object.faces[size_t(q)], object.faces[size_t(r)], same, s0, s1)) continue;
      sharedEdges[EdgeOfCorners(s0, s1)] = true;
      bool stored = false;
      for (const Edge& e : object.edges)
        if (e.second < kOpenEdgeBase &&
            ((e.first == q && e.second == r) || (e.first == r && e.second == q))) {
          stored = true;
          break;
        }
      if (!stored) object.edges.push_back({uint16_t(q), uint16_t(r)});
    }
    AppendOpenEdges(object, q, sharedEdges);
  }
  object.edgeCount = int32_t(object.edges.size());
  object.edges.shrink_to_fit();
}

void SharedSideCorners(const Vec3* positions, const Face& face, const Face& other, int& a, int& b) {
  const auto matches = [&](int k) {
    for (int j = 0; j < 3; ++j)
      if (VertexPositionsEqual(positions, face[k], other[j])) return true;
    return false;
  };
  SideCorners(matches, a, b);
}

void ComputeTangents(SceneObject& object) {
  if (object.isDummy) return;
  Vec3 d{1, 1, 1};
  Vec3Normalize(d);
  object.tangents.assign(size_t(object.vertexCount), Vec3{});
  object.binormals.assign(size_t(object.vertexCount), Vec3{});
  // Vertices beyond the end of the normals keep the zero tangent and binormal assigned above.
  for (int32_t i = 0; i < object.vertexCount && size_t(i) < object.normals.size(); ++i) {
    Vec3& t = object.tangents[size_t(i)];
    Vec3Cross(t, object.normals[size_t(i)], d);
    Vec3Normalize(t);
    Vec3& b = object.binormals[size_t(i)];
    Vec3Cross(b, object.normals[size_t(i)], t);
    Vec3Normalize(b);
  }
}

}  // namespace glozmu
