#include "render/flex_contacts.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "render/flex_forces.h"

namespace glozmu {
namespace {

// Meshes with this many candidates are first tested against their box.
constexpr int32_t kBoxFilterVertices = 32;
// Bodies with this many masses find their self-contacts through a grid.
constexpr int32_t kGridMasses = 64;
// Cell coordinates, and those of their neighbours, fit 21 bits each once offset.
constexpr int kCellBits = 21;
constexpr int64_t kCellOffset = int64_t(1) << (kCellBits - 1);
constexpr double kMaxCell = double(kCellOffset - 2);

uint64_t CellKey(int64_t y, int64_t z, int64_t x) {
  return uint64_t(y + kCellOffset) << (2 * kCellBits) | uint64_t(z + kCellOffset) << kCellBits |
         uint64_t(x + kCellOffset);
}

float Axis(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
float& Axis(Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// Strictly inside the box grown by r on every side.
bool InsideGrownBox(const Vec3& p, const Vec3 box[8], float r) {
  for (int k = 0; k < 3; ++k)
    if (!(Axis(p, k) > double(Axis(box[0], k)) - r && Axis(p, k) < double(Axis(box[7], k)) + r)) return false;
  return true;
}

bool Overlap(float aMin, float aMax, float bMin, float bMax) {
  return (aMin < bMax && bMax < aMax) || (bMin < aMax && aMin < bMin) || (bMin < aMin && aMax < bMax);
}

bool Record(int32_t v, int32_t w, int32_t j, const Vec3& n) {
  FlexContactsState& s = gFlexContacts;
  s.contacts[size_t(s.count)] = {v, w, j, n};
  return ++s.count == kMaxFlexContacts;
}

// The mesh's points as contact candidates: flex masses as they are, other vertices moved inward.
struct Candidates {
  const Vec3* points = nullptr;
  const Vec3* normals = nullptr;  // null for flex masses
  int32_t count = 0;
  float inset = 0;
  Vec3 At(int32_t w) const {
    const Vec3& q = points[w];
    if (!normals) return q;
    const Vec3& n = normals[w];
    return {float(q.x - double(n.x) * inset), float(q.y - double(n.y) * inset),
            float(q.z - double(n.z) * inset)};
  }
};

// Against the box of a plain object: the face the vertex is within r of gives the direction, a
// small random one where it is not near either face.
bool BoxContacts(const SceneObject& self, const SceneObject& other, int32_t j, float r) {
  const std::vector<Vec3>& p = self.flexState.sets[0].restPositions;
  for (int32_t v = 0; v < self.flexState.baseVertexCount; ++v) {
    if (!InsideGrownBox(p[size_t(v)], other.boundingBox, r)) continue;
    Vec3 n;
    for (int k = 0; k < 3; ++k) {
      const double c = Axis(p[size_t(v)], k);
      if (c - r < Axis(other.boundingBox[0], k))
        Axis(n, k) = -1;
      else if (c + r > Axis(other.boundingBox[7], k))
        Axis(n, k) = 1;
      else
        Axis(n, k) = float(0.05 * RandomReal() - 0.025);
    }
    if (Record(v, -1, j, n)) return true;
  }
  return false;
}

// One candidate pair: recorded when strictly closer than the limit and not coincident; true when
// the list is full.
bool TestPair(const Vec3& at, const Vec3& q, int32_t v, int32_t w, int32_t j, double limit) {
  const Vec3 d{float(double(at.x) - q.x), float(double(at.y) - q.y), float(double(at.z) - q.z)};
  const float d2 = Vec3LengthSquared(d);
  if (!(d2 > 0 && d2 < limit)) return false;
  const float length = Vec3Length(d);
  return Record(v, w, j,
                {float(d.x / double(length)), float(d.y / double(length)), float(d.z / double(length))});
}

// A body's contacts with itself through a grid of cells a little wider than the contact distance:
// every pair closer than that lies in neighbouring cells, and each mass tests its neighbours of
// higher index in ascending order, so the list is the one the all-pairs loop makes. Masses that are
// not finite touch nothing and stay out. False, leaving the work to that loop, when the distance or
// a coordinate does not fit a grid.
bool SelfContactsByGrid(const Vec3* p, int32_t count, int32_t j, float distance, double limit, bool& full) {
  // Rounding lets a recorded pair's axis gap exceed the distance by a few parts in 10^7.
  const double cell = std::fabs(double(distance)) * (1 + 1e-4);
  if (!(cell > 0 && std::isfinite(cell))) return false;
  FlexContactsState& s = gFlexContacts;
  s.cells.resize(size_t(count));
  s.sorted.clear();
  for (int32_t v = 0; v < count; ++v) {
    const Vec3& at = p[v];
    FlexGridEntry& e = s.cells[size_t(v)];
    e.vertex = -1;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) continue;
    const double x = std::floor(at.x / cell), y = std::floor(at.y / cell), z = std::floor(at.z / cell);
    if (!(std::fabs(x) < kMaxCell && std::fabs(y) < kMaxCell && std::fabs(z) < kMaxCell)) return false;
    e = {CellKey(int64_t(y), int64_t(z), int64_t(x)), v};
    s.sorted.push_back(e);
  }
  std::sort(s.sorted.begin(), s.sorted.end(), [](const FlexGridEntry& a, const FlexGridEntry& b) {
    return a.cell < b.cell || (a.cell == b.cell && a.vertex < b.vertex);
  });
  const auto before = [](const FlexGridEntry& e, uint64_t cell) { return e.cell < cell; };
  constexpr uint64_t kRow = uint64_t(1) << kCellBits;  // one step in z; kRow * kRow one in y
  full = false;
  for (int32_t v = 0; v < count; ++v) {
    const uint64_t own = s.cells[size_t(v)].cell;
    if (s.cells[size_t(v)].vertex < 0) continue;
    s.neighbours.clear();
    for (const uint64_t dy : {uint64_t(0) - kRow * kRow, uint64_t(0), kRow * kRow})
      for (const uint64_t dz : {uint64_t(0) - kRow, uint64_t(0), kRow}) {
        const uint64_t middle = own + dy + dz;
        for (auto e = std::lower_bound(s.sorted.begin(), s.sorted.end(), middle - 1, before);
             e != s.sorted.end() && e->cell <= middle + 1; ++e)
          if (e->vertex > v) s.neighbours.push_back(e->vertex);
      }
    std::sort(s.neighbours.begin(), s.neighbours.end());
    for (const int32_t w : s.neighbours)
      if (TestPair(p[v], p[w], v, w, j, limit)) {
        full = true;
        return true;
      }
  }
  return true;
}

bool VertexContacts(const SceneObject& self, int32_t i, const SceneObject& other, int32_t j, float r,
                    float inset) {
  Candidates c;
  float distance;
  if (other.flex) {
    c = {other.flexState.sets[0].restPositions.data(), nullptr, other.flexState.baseVertexCount, 0};
    distance = float(double(r) + other.flexState.flexValue9);
  } else {
    const int32_t count = int32_t(std::min<int64_t>(
        {int64_t(other.vertexCount), int64_t(other.vertices.size()), int64_t(other.normals.size())}));
    c = {other.vertices.data(), other.normals.data(), std::max(0, count), inset};
    distance = float(double(r) + inset);
  }
  const double limit = double(distance) * distance;
  const std::vector<Vec3>& p = self.flexState.sets[0].restPositions;
  if (j == i && c.count >= kGridMasses && !gFlexContacts.allPairs) {
    bool full = false;
    if (SelfContactsByGrid(p.data(), c.count, i, distance, limit, full)) return full;
  }
  for (int32_t v = 0; v < self.flexState.baseVertexCount; ++v) {
    const Vec3& at = p[size_t(v)];
    if (j != i && c.count >= kBoxFilterVertices && !InsideGrownBox(at, other.boundingBox, r)) continue;
    for (int32_t w = j == i ? v + 1 : 0; w < c.count; ++w)
      if (TestPair(at, c.At(w), v, w, j, limit)) return true;
  }
  return false;
}

// The push on one velocity along n with strength e: apart ones are pushed further, approaching
// ones turned around.
void Push(Vec3& velocity, const Vec3& n, float e) {
  const float s = Vec3Dot(n, velocity);
  const double amount = s >= 0 ? double(e) * (double(e) + s) : -2.0 * e * (double(s) - e);
  velocity = {float(velocity.x + n.x * amount), float(velocity.y + n.y * amount),
              float(velocity.z + n.z * amount)};
}

}  // namespace

FlexContactsState gFlexContacts;

void ResetFlexContacts() { gFlexContacts = FlexContactsState{}; }

bool FlexCollides(const Scene& scene, int32_t i, int32_t j) {
  const size_t n = scene.objects.size();
  if (i < 0 || j < 0 || size_t(i) >= n || size_t(j) >= n) return false;
  const SceneObject &a = scene.objects[size_t(i)], &b = scene.objects[size_t(j)];
  if (a.flexNone || b.flexNone || a.isDummy || b.isDummy) return false;
  if (i == j) return true;
  for (int k = 0; k < 3; ++k)
    if (!Overlap(Axis(a.boundingBox[0], k), Axis(a.boundingBox[7], k), Axis(b.boundingBox[0], k),
                 Axis(b.boundingBox[7], k)))
      return false;
  return true;
}

int32_t DetectFlexContacts(const Scene& scene, int32_t i) {
  gFlexContacts.count = 0;
  const SceneObject& self = scene.objects[size_t(i)];
  const float r = self.flexState.flexValue9;
  const float inset = float(1.666 * r);
  const int32_t objects = SceneObjectCount(scene);
  for (int32_t j = 0; j < objects; ++j) {
    if (!FlexCollides(scene, i, j)) continue;
    const SceneObject& other = scene.objects[size_t(j)];
    if (other.flex && !HasFlexState(other)) continue;
    const bool full = !other.flex && other.flexUseBoundingBox ? BoxContacts(self, other, j, r)
                                                              : VertexContacts(self, i, other, j, r, inset);
    if (full) break;
  }
  return gFlexContacts.count;
}

void ResolveFlexContacts(Scene& scene, int32_t i) {
  SceneObject& self = scene.objects[size_t(i)];
  for (int32_t k = 0; k < gFlexContacts.count; ++k) {
    FlexContact& c = gFlexContacts.contacts[size_t(k)];
    Push(self.flexState.sets[0].velocities[size_t(c.vertex)][0], c.direction,
         self.flexState.flexValue3Scaled);
    SceneObject& other = scene.objects[size_t(c.otherObject)];
    if (c.otherObject == i || !other.flex || c.otherVertex < 0) continue;
    c.direction = {-c.direction.x, -c.direction.y, -c.direction.z};
    Push(other.flexState.sets[0].velocities[size_t(c.otherVertex)][0], c.direction,
         other.flexState.flexValue3Scaled);
  }
}

}  // namespace glozmu
