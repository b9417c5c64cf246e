/*
 * Replaces a base mesh by a denser one in which each base edge is a sampled curve and each base
 * face is filled in between three curves. BuildFlexStrips comes first: it saves the base mesh in
 * flexState, sizes the output arrays, then runs ComputeFlexBounds and RebuildFlexGeometry.
 * Afterwards RebuildFlexGeometry can run alone when sets[0].restPositions change, since it only
 * refills arrays of the right size. Both rely on one layout: strip e owns vertices n * e to n * e
 * + n - 1, from corner a to corner b of FlexEdgeEndpoints. Rebuilds share the scratch buffers in
 * gFlexStrips, so two must not overlap.
 */
#include "mesh/flex_strips.h"

#include <algorithm>

#include "math/key_list.h"
#include "mesh/mesh_normals.h"
#include "mesh/object_preparation.h"

namespace glozmu {
namespace {

Vec3 Add(const Vec3& a, const Vec3& b) {
  return {float(double(a.x) + b.x), float(double(a.y) + b.y), float(double(a.z) + b.z)};
}
Vec3 Sub(const Vec3& a, const Vec3& b) {
  return {float(double(a.x) - b.x), float(double(a.y) - b.y), float(double(a.z) - b.z)};
}
Vec3 Mul(const Vec3& a, float s) {
  return {float(double(a.x) * s), float(double(a.y) * s), float(double(a.z) * s)};
}

int32_t Segments(const SceneObject& o) { return o.flexState.segments; }

// Vertices of a strip from its centre out to one end: entry j is j steps from the centre.
struct HalfStrip {
  int32_t start = 0, centre = 0, direction = 1;  // the centre is vertex n / 2 of a strip of n
  size_t size() const { return size_t(centre) + 1; }
  // With start 10 and n = 5 the centre is vertex 12: direction -1 yields 12, 11, 10 and direction
  // 1 yields 12, 13, 14. The last entry is the corner.
  int32_t operator[](size_t j) const { return start + centre + direction * int32_t(j); }
};

HalfStrip HalfTo(int32_t start, int32_t n, bool toFirst) { return {start, n / 2, toFirst ? -1 : 1}; }

struct FaceWriter {
  SceneObject& o;
  const Vec3& baseNormal;
  int32_t next = 0;

  // Winding is settled here, so callers may pass corners in any order: a triangle facing against
  // the base face has q and r swapped and its normal negated to match. The normal keeps the length
  // of the cross product, twice the triangle's area.
  void Triangle(int32_t p, int32_t q, int32_t r) {
    const std::vector<Vec3>& v = o.vertices;
    Vec3 n;
    Vec3Cross(n, Sub(v[size_t(q)], v[size_t(p)]), Sub(v[size_t(r)], v[size_t(p)]));
    if (Vec3Dot(n, baseNormal) < 0) {
      std::swap(q, r);
      n = Vec3{-n.x, -n.y, -n.z};
    }
    if (next >= o.faceCount) return;
    o.faces[size_t(next)] = Face{p, q, r};
    o.faceNormals[size_t(next)] = n;
    ++next;
  }
  // Two halves meeting at a corner: a quad per step out from the centre, one triangle at the corner.
  void Band(const HalfStrip& h1, const HalfStrip& h2) {
    // c steps give 2(c - 1) + 1 triangles. At the corner both halves end in the same position, so
    // a second triangle there would have no area.
    const size_t c = h1.size() - 1;
    for (size_t j = 1; j < c; ++j) {
      Triangle(h1[j - 1], h1[j], h2[j]);
      Triangle(h1[j - 1], h2[j], h2[j - 1]);
    }
    Triangle(h1[c - 1], h1[c], h2[c - 1]);
  }
};

}  // namespace

FlexStripsState gFlexStrips;

void ResetFlexStrips() { gFlexStrips = FlexStripsState{}; }

void FlexEdgeEndpoints(const SceneObject& o, const Vec3* positions, int32_t edge, int32_t& a, int32_t& b) {
  const FlexState& f = o.flexState;
  if (size_t(edge) < f.edgeEnds.size()) {
    const FlexEdgeEnds& t = f.edgeEnds[size_t(edge)];
    // Corner k of the first face belongs to the edge if its shared bit is set, which needs no
    // positions, or if it coincides exactly with a corner of the second face. The latter joins
    // faces that use separate vertices at one place.
    const auto matches = [&](int k) {
      if (t.shared >> k & 1) return true;
      const Vec3& p = positions[t.first[k]];
      return Vec3Equal(p, positions[t.second.a]) || Vec3Equal(p, positions[t.second.b]) ||
             Vec3Equal(p, positions[t.second.c]);
    };
    int ka = 0, kb = 0;
    SideCorners(matches, ka, kb);
    a = t.first[ka];
    b = t.first[kb];
    return;
  }
  // Without an entry in edgeEnds the ends are worked out from the base edge and faces. A second
  // value from kOpenEdgeBase up is no face index but the number of the open side.
  const Edge& e = f.baseEdges[size_t(edge)];
  const Face& first = f.baseFaces[e.first];
  if (e.second >= kOpenEdgeBase) {
    const int k = e.second - kOpenEdgeBase;
    a = first[k];
    b = first[(k + 1) % 3];
    return;
  }
  int ka = 0, kb = 0;
  SharedSideCorners(positions, first, f.baseFaces[e.second], ka, kb);
  a = first[ka];
  b = first[kb];
}

void FlexEdgeEndpoints(const SceneObject& o, int32_t edge, int32_t& a, int32_t& b) {
  FlexEdgeEndpoints(o, o.flexState.sets[0].restPositions.data(), edge, a, b);
}

void ComputeFlexBounds(SceneObject& o) {
  const FlexState& f = o.flexState;
  Vec3 box[8];
  ComputeBoundingBox(f.sets[0].restPositions.data(), f.baseVertexCount, box);
  const float lo[3] = {float(double(box[0].x) - f.flexValue9), float(double(box[0].y) - f.flexValue9),
                       float(double(box[0].z) - f.flexValue9)};
  const float hi[3] = {float(double(box[7].x) + f.flexValue9), float(double(box[7].y) + f.flexValue9),
                       float(double(box[7].z) + f.flexValue9)};
  BoxCorners(lo, hi, o.boundingBox);
}

void RebuildFlexGeometry(SceneObject& o) {
  FlexState& f = o.flexState;
  const std::vector<Vec3>& rest = f.sets[0].restPositions;
  ComputeMeshNormals(rest.data(), f.baseVertexCount, f.baseFaces.data(), f.baseFaceCount,
                     f.baseNormals.data(), f.baseFaceNormals.data());
  const int32_t n = Segments(o);
  const float h = f.flexValue9, w = f.flexValue10;
  KeyList& track = gFlexStrips.track;
  for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
    int32_t a, b;
    FlexEdgeEndpoints(o, e, a, b);
    const Vec3 &A = rest[size_t(a)], &B = rest[size_t(b)];
    const Vec3 &Na = f.baseNormals[size_t(a)], &Nb = f.baseNormals[size_t(b)];
    const Vec3 P0 = Add(A, Mul(Na, h)), P2 = Add(B, Mul(Nb, h));
    // The weights add up to 1, and the middle gets only 0.3 of the lift of the ends. With A and B
    // at height 0, both normals straight up and h = 10, the ends lie at 10 and the middle at 3.
    const Vec3 Pm = Add(Mul(Add(A, B), 0.35f), Mul(Add(P0, P2), 0.15f));
    CreateKeyList(track, 3);
    AppendKey(track, 0, 0, P0.x, P0.y, P0.z);
    AppendKey(track, 500000, 0.5f, Pm.x, Pm.y, Pm.z);
    AppendKey(track, 1000000, 0, P2.x, P2.y, P2.z);
    // Has to precede the two assignments below, which replace the end tangents; the middle key
    // keeps the computed one.
    ComputeKeyTangents(track);
    Vec3 reflected;
    Vec3Reflect(reflected, Na, Sub(P0, Pm));
    track.items[0].tangent = Mul(Sub(Pm, Add(P0, reflected)), w);
    Vec3Reflect(reflected, Nb, Sub(P2, Pm));
    track.items[2].tangent = Mul(Sub(Add(P2, reflected), Pm), w);
    // Sample times run from 0 to 1000000 inclusive; n = 5 gives steps of 250000. As n is odd, the
    // central vertex falls exactly on the middle key at 500000. The product is 64-bit because i *
    // 1000000 leaves the 32-bit range from i = 2148 on.
    for (int32_t i = 0; i < n; ++i)
      EvaluateKeySpline(track, int32_t(int64_t(i) * 1000000 / (n - 1)), o.vertices[size_t(n * e + i)]);
  }

  // Strips of each base face, in edge order.
  std::vector<FaceStrips>& strips = gFlexStrips.faceStrips;
  strips.assign(size_t(f.baseFaceCount), FaceStrips{});
  const auto addStrip = [&](uint16_t face, int32_t strip) {
    FaceStrips& s = strips[face];
    // The count goes on past 3 while the starts do not, so a face with more than three edges fails
    // the test for exactly three.
    if (s.count < 3) s.starts[size_t(s.count)] = strip;
    ++s.count;
  };
  for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
    const Edge& edge = f.baseEdges[size_t(e)];
    addStrip(edge.first, n * e);
    if (edge.second < kOpenEdgeBase) addStrip(edge.second, n * e);
  }
  std::fill(o.faces.begin(), o.faces.end(), Face{});
  std::fill(o.faceNormals.begin(), o.faceNormals.end(), Vec3{});
  // One central triangle plus three bands of 2(n / 2) - 1 each: 10 faces for n = 5. Each base face
  // owns a fixed range from q * perFace, so a skipped one does not shift the others.
  const int32_t perFace = (n / 2) * 6 - 2;
  const std::vector<Vec3>& v = o.vertices;
  for (int32_t q = 0; q < f.baseFaceCount; ++q) {
    const FaceStrips& face = strips[size_t(q)];
    if (face.count != 3) continue;  // only closed meshes make whole strips; such faces stay empty
    const std::array<int32_t, 3>& s = face.starts;
    FaceWriter writer{o, f.baseFaceNormals[size_t(q)], q * perFace};
    const int32_t s0 = s[0];
    const Vec3 &first = v[size_t(s0)], &last = v[size_t(s0 + n - 1)];
    // Which strip meets S0's first vertex, and with which of its own ends.
    const auto touches = [&](int32_t strip, const Vec3& p, bool& atFirst) {
      atFirst = Vec3Equal(v[size_t(strip)], p);
      return atFirst || Vec3Equal(v[size_t(strip + n - 1)], p);
    };
    bool aFirst = false, bFirst = false;
    int32_t sa = s[1], sb = s[2];
    if (!touches(sa, first, aFirst)) std::swap(sa, sb);
    // Asked again because the strips may just have been swapped, which leaves aFirst describing
    // the other one.
    touches(sa, first, aFirst);
    touches(sb, last, bFirst);
    const int32_t c = n / 2;
    writer.Triangle(s0 + c, sa + c, sb + c);
    writer.Band(HalfTo(s0, n, true), HalfTo(sa, n, aFirst));
    writer.Band(HalfTo(s0, n, false), HalfTo(sb, n, bFirst));
    // The halves not yet used, those leading away from S0, meet at the face's third corner.
    writer.Band(HalfTo(sa, n, !aFirst), HalfTo(sb, n, !bFirst));
  }
  std::fill(o.normals.begin(), o.normals.end(), Vec3{});
  for (int32_t i = 0; i < o.faceCount; ++i) {
    const Face& face = o.faces[size_t(i)];
    for (int k = 0; k < 3; ++k) {
      Vec3& normal = o.normals[size_t(face[k])];
      // Summing unnormalised normals weights each face by its area. Strips have their own corner
      // vertices, so normals are not merged across strips.
      normal = Add(normal, o.faceNormals[size_t(i)]);
    }
  }
}

int32_t MaxFlexSegments(int32_t faceCount) {
  // For 1000 faces 4194304 / 3000 gives 1398, lowered to the odd 1397. A quotient of 0 becomes -1
  // and is then raised to the minimum by the clamp.
  const int64_t most = kMaxFlexMeshSize / (3 * std::max<int64_t>(faceCount, 1));
  const int64_t odd = most % 2 == 0 ? most - 1 : most;
  return int32_t(std::clamp<int64_t>(odd, kMinFlexSegments, INT32_MAX));
}

// Meant to run once per object: a second call would take the extended mesh for the base and scale
// flexValue3Scaled again.
void BuildFlexStrips(SceneObject& o) {
  if (o.isDummy) return;
  FlexState& f = o.flexState;
  f.baseVertexCount = o.vertexCount;
  f.baseFaceCount = o.faceCount;
  f.baseEdgeCount = o.edgeCount;
  f.sets[0].velocities.assign(size_t(f.baseVertexCount), {});
  f.restLengths.assign(size_t(f.baseEdgeCount), 0.0f);
  f.sets[0].restPositions = o.vertices;
  f.baseNormals = o.normals;
  f.baseFaces = o.faces;
  f.baseFaceNormals = o.faceNormals;
  f.baseEdges = o.edges;
  f.edgeEnds.resize(f.baseEdges.size());
  for (size_t e = 0; e < f.baseEdges.size(); ++e) {
    const Edge& edge = f.baseEdges[e];
    const Face& first = f.baseFaces[edge.first];
    FlexEdgeEnds& t = f.edgeEnds[e];
    if (edge.second >= kOpenEdgeBase) {
      const int k = edge.second - kOpenEdgeBase;
      // The open side k to k + 1 goes into slots 0 and 1 with both bits set; for k = 2 these are
      // corners 2 and 0.
      t = {{first[k], first[(k + 1) % 3], first[k]}, first, 0b011};
      continue;
    }
    t = {first, f.baseFaces[edge.second], 0};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j)
        if (first[k] == t.second[j]) t.shared = uint8_t(t.shared | 1 << k);
  }
  o.edges = {};
  o.edgeCount = 0;
  // Copied because the loop below overwrites o.texCoords while still needing the base values.
  const std::vector<TexCoord> baseTexCoords = o.texCoords;

  int32_t n = f.segments;
  if (n % 2 == 0) ++n;
  // Both limits are odd, so clamping keeps n odd.
  n = std::clamp(n, kMinFlexSegments, MaxFlexSegments(f.baseFaceCount));
  f.segments = n;

  o.vertexCount = f.baseEdgeCount * n;
  o.faceCount = f.baseFaceCount * ((n / 2) * 6 - 2);
  o.vertices.resize(size_t(o.vertexCount));
  o.texCoords.resize(size_t(o.vertexCount));
  o.normals.resize(size_t(o.vertexCount));
  o.faces.resize(size_t(o.faceCount));
  o.faceNormals.resize(size_t(o.faceCount));
  o.faceFlags.resize(size_t(o.faceCount));

  ComputeFlexBounds(o);
  // Needs the base copies, edgeEnds and f.segments set and the output arrays resized, all done
  // above.
  RebuildFlexGeometry(o);
  for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
    int32_t a, b;
    FlexEdgeEndpoints(o, e, a, b);
    const TexCoord ta = size_t(a) < baseTexCoords.size() ? baseTexCoords[size_t(a)] : TexCoord{};
    const TexCoord tb = size_t(b) < baseTexCoords.size() ? baseTexCoords[size_t(b)] : TexCoord{};
    for (int32_t d = 0; d < n; ++d) {
      const float t = float(double(d) / (n - 1));
      o.texCoords[size_t(n * e + d)] = {float((1.0 - t) * ta.u + double(t) * tb.u),
                                        float((1.0 - t) * ta.v + double(t) * tb.v)};
    }
  }
  // The base edge list was dropped above because it refers to base faces; shadows need one for the
  // extended mesh, so its faces must be complete by now.
  if (o.castsShadow) BuildEdgeList(o);

  // Set 0 holds the rest state; the other four start zeroed at the size of the base mesh, not the
  // extended one.
  for (int i = 1; i < 5; ++i) {
    f.sets[i].velocities.assign(size_t(f.baseVertexCount), {});
    f.sets[i].restPositions.assign(size_t(f.baseVertexCount), Vec3{});
  }
  o.flexUseBoundingBox = 0;
  f.flexValue3Scaled = float(double(f.flexValue3Scaled) * 0.3333);
  if (f.flexValue4 <= 0) {
    f.flexInverseValue4 = 0;
    f.flexValue4 = 0;
  } else {
    f.flexInverseValue4 = float(1.0 / f.flexValue4);
  }
  f.flexValue9Squared = float(double(f.flexValue9) * f.flexValue9);
  if (f.baseEdgeCount == 0) {
    o.flex = 0;
    return;
  }
  for (int32_t e = 0; e < f.baseEdgeCount; ++e) {
    int32_t a, b;
    FlexEdgeEndpoints(o, e, a, b);
    // The straight distance between the base corners, without the offset along the normals or the
    // curve of the strip.
    f.restLengths[size_t(e)] =
        Vec3Length(Sub(f.sets[0].restPositions[size_t(a)], f.sets[0].restPositions[size_t(b)]));
  }
}

}  // namespace glozmu
