/*
 * Groups vertices that share a position and builds unit face normals and smoothed vertex normals.
 * Face normals are first summed into their three corners, then the sums are merged within each
 * position group, so seams between duplicated vertices shade smoothly. Normalising comes last,
 * because the merge needs the raw sums.
 */
#include "scene/mesh_normals.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace glozmu {
namespace {

// Compares bit patterns, so equality agrees with the hash; there is no tolerance, and nearly equal
// positions stay apart.
struct PositionKey {
  uint32_t bits[3];
  bool operator==(const PositionKey& o) const {
    return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
  }
};

struct PositionKeyHash {
  size_t operator()(const PositionKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
  }
};

uint32_t KeyBits(float f) {
  if (f == 0.0f) f = 0.0f;  // -0 and 0 compare equal
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// Each addition rounds back to float, so the order of additions can change the last bits of a sum.
void Add(Vec3& sum, const Vec3& v) {
  sum.x = float(double(sum.x) + v.x);
  sum.y = float(double(sum.y) + v.y);
  sum.z = float(double(sum.z) + v.z);
}

Vec3 Sub(const Vec3& a, const Vec3& b) {
  return Vec3{float(double(a.x) - b.x), float(double(a.y) - b.y), float(double(a.z) - b.z)};
}

bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

void NormalizeOrFallback(Vec3& n) {
  if (IsZero(n))
    n = Vec3{kFallbackNormal, kFallbackNormal, kFallbackNormal};
  else
    Vec3Normalize(n);
}

}  // namespace

std::vector<int32_t> PositionClasses(const Vec3* positions, int32_t count) {
  std::vector<int32_t> classes(size_t(count > 0 ? count : 0));
  std::unordered_map<PositionKey, int32_t, PositionKeyHash> first;
  first.reserve(classes.size());
  for (int32_t i = 0; i < count; ++i) {
    const Vec3& p = positions[i];
    // NaN equals nothing, not even itself, so such a vertex forms a class of its own.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
      classes[size_t(i)] = i;
      continue;
    }
    // try_emplace keeps the index stored first: positions A, B, A give classes 0, 1, 0.
    classes[size_t(i)] =
        first.try_emplace(PositionKey{{KeyBits(p.x), KeyBits(p.y), KeyBits(p.z)}}, i).first->second;
  }
  return classes;
}

void ComputeMeshNormals(const Vec3* positions, int32_t vertexCount, const Face* faces, int32_t faceCount,
                        Vec3* normals, Vec3* faceNormals) {
  for (int32_t i = 0; i < vertexCount; ++i) normals[i] = Vec3{};
  for (int32_t f = 0; f < faceCount; ++f) {
    const Face& face = faces[f];
    const Vec3 e1 = Sub(positions[face.b], positions[face.a]);
    const Vec3 e2 = Sub(positions[face.c], positions[face.a]);
    Vec3 n;
    Vec3Cross(n, e1, e2);
    if (IsZero(n)) n = Vec3{kFallbackNormal, kFallbackNormal, kFallbackNormal};
    // Added before normalising: the cross product's length grows with the triangle's area, so
    // larger faces weigh more in the vertex normal.
    Add(normals[face.a], n);
    Add(normals[face.b], n);
    Add(normals[face.c], n);
    Vec3Normalize(n);
    faceNormals[f] = n;
  }

  // Each vertex s adds the normals of the later vertices at its position; the first of them takes
  // the running sum, so every vertex of a group ends with the group's sum in index order. Only
  // vertices of one group touch each other, so the groups are merged one by one.
  const std::vector<int32_t> classes = PositionClasses(positions, vertexCount);
  std::unordered_map<int32_t, std::vector<int32_t>> groups;
  for (int32_t i = 0; i < vertexCount; ++i)
    if (classes[size_t(i)] != i) groups[classes[size_t(i)]].push_back(i);
  for (int32_t s = 0; s < vertexCount; ++s) {
    if (classes[size_t(s)] != s) continue;  // merged with its group's first vertex below
    auto found = groups.find(s);
    if (found == groups.end()) {
      NormalizeOrFallback(normals[s]);
      continue;
    }
    std::vector<int32_t> group = std::move(found->second);
    group.insert(group.begin(), s);
    // With sums a, b, c the first round leaves a+b+c in the first vertex and hands a+b to the
    // second; the second round adds c and hands a+b+c to the third. The sum is handed on before
    // normalising, or later rounds would add to a unit vector.
    for (size_t i = 0; i < group.size(); ++i) {
      Vec3& ns = normals[group[i]];
      bool first = true;
      for (size_t j = i + 1; j < group.size(); ++j) {
        Add(ns, normals[group[j]]);
        if (first) {
          normals[group[j]] = ns;
          first = false;
        }
      }
      NormalizeOrFallback(ns);
    }
  }
}

}  // namespace glozmu
