#include "mesh/mesh_normals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace glozmu {
namespace {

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

MeshNormalsState gMeshNormals;

void ResetMeshNormals() { gMeshNormals = MeshNormalsState{}; }

std::vector<int32_t> PositionClasses(const Vec3* positions, int32_t count) {
  std::vector<int32_t> classes(size_t(count > 0 ? count : 0));
  std::unordered_map<PositionKey, int32_t, PositionKeyHash> first;
  first.reserve(classes.size());
  for (int32_t i = 0; i < count; ++i) {
    const Vec3& p = positions[i];
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
      classes[size_t(i)] = i;
      continue;
    }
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
    Add(normals[face.a], n);
    Add(normals[face.b], n);
    Add(normals[face.c], n);
    Vec3Normalize(n);
    faceNormals[f] = n;
  }

  // Each vertex adds the normals of the later vertices at its position; the first of them takes
  // the running sum, so every vertex of a group ends with the group's sum in index order. Groups
  // are found by sorting the vertex indices by position (ties by index) in a buffer kept between
  // calls: the flex rebuild runs this every frame and must not allocate.
  std::vector<int32_t>& order = gMeshNormals.order;
  order.resize(size_t(vertexCount > 0 ? vertexCount : 0));
  for (int32_t i = 0; i < vertexCount; ++i) order[size_t(i)] = i;
  const auto key = [&](int32_t i) {
    const Vec3& p = positions[i];
    // A vertex with a NaN coordinate shares its position with nothing: its own index makes it unique.
    const bool alone = std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
    return std::array<uint32_t, 5>{alone, alone ? uint32_t(i) : 0, KeyBits(p.x), KeyBits(p.y), KeyBits(p.z)};
  };
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const auto ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a < b;
  });
  for (size_t start = 0; start < order.size();) {
    size_t end = start + 1;
    while (end < order.size() && key(order[end]) == key(order[start])) ++end;
    for (size_t i = start; i < end; ++i) {
      Vec3& ns = normals[order[i]];
      for (size_t j = i + 1; j < end; ++j) {
        Add(ns, normals[order[j]]);
        if (j == i + 1) normals[order[j]] = ns;
      }
      NormalizeOrFallback(ns);
    }
    start = end;
  }
}

}  // namespace glozmu
