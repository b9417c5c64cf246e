// Contacts of flexible objects: each mass of a flex object is a ball of the object's strip
// half-height r, tested against the boxes of plain objects that ask for it, the vertices of other
// meshes (moved inward along their normals), the masses of other flex objects and its own masses.
// A contact pushes the touching velocities apart along its direction. The list is fixed at 24
// entries: detection stops when it is full, and the rest wait for the next attempt.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/scene_records.h"

namespace glozmu {

constexpr int32_t kMaxFlexContacts = 24;

struct FlexContact {
  int32_t vertex = 0;        // base vertex of the object being stepped
  int32_t otherVertex = -1;  // vertex of the other object; -1 for a box
  int32_t otherObject = 0;
  Vec3 direction;  // from the other body towards the vertex
};

// A mass in the self-contact grid: its cell (y, z, x packed high to low, so that three
// neighbouring cells along x are one run) and its index.
struct FlexGridEntry {
  uint64_t cell = 0;
  int32_t vertex = 0;
};

struct FlexContactsState {
  std::array<FlexContact, kMaxFlexContacts> contacts;
  int32_t count = 0;
  bool allPairs = false;  // every pair compared: the reference for the grid (tests, benchmark)
  // Working buffers of the self-contact grid, kept so that stepping allocates nothing.
  std::vector<FlexGridEntry> cells;   // per mass, by vertex
  std::vector<FlexGridEntry> sorted;  // the finite masses in cell order
  std::vector<int32_t> neighbours;    // one mass's candidates
};
extern FlexContactsState gFlexContacts;
void ResetFlexContacts();

// Whether object i's masses are tested against object j: never with flexNone or a dummy on either
// side (or an index outside the scene), always against itself, otherwise when their boxes
// overlap on every axis: strictly, so equal extents on an axis do not count.
bool FlexCollides(const Scene& scene, int32_t i, int32_t j);

// Fills gFlexContacts for flex object i from set 0's positions; the number found.
int32_t DetectFlexContacts(const Scene& scene, int32_t i);

// Pushes the velocities (set 0) of every listed contact apart with the object's push strength; a
// contact with another flex object pushes its vertex the opposite way with that object's strength.
void ResolveFlexContacts(Scene& scene, int32_t i);

}  // namespace glozmu
