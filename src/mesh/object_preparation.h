// Preparing objects for the special passes: edge lists for stencil shadows and flex strips,
// tangent frames for bump mapping.
#pragma once

#include "mesh/scene_records.h"

namespace glozmu {

// Edges between faces that share two corner positions (positions, not indices, so seams split for
// texturing still join), then the open edges of corners used fewer than twice. Face numbers are
// 16-bit: a mesh of more than 65,533 faces gets no edges (with a warning). Nothing for a dummy.
// Only faces that share a position are compared (found by hashing), which gives the same edges in
// the same order as comparing every pair of faces.
void BuildEdgeList(SceneObject& object);
// Every pair of faces compared: the reference for the hashed search (tests and benchmark).
void BuildEdgeListByPairs(SceneObject& object);

// The side two faces share, as corners of `face`: a is the first of its corners 0, 1 at a position
// of `other` (1 when neither is), b the first corner after a, at most 2, at such a position (2 when
// none is). Springs and shadow volumes find their edge this way; on a seam whose copies have
// drifted apart it still names two corners of the face, never one twice.
void SharedSideCorners(const Vec3* positions, const Face& face, const Face& other, int& a, int& b);
// The same rule with `matches(k)` telling whether corner k is at a position of the other face.
template <class Matches>
void SideCorners(const Matches& matches, int& a, int& b) {
  a = matches(0) ? 0 : 1;
  b = 2;
  for (int k = a + 1; k <= 2; ++k)
    if (matches(k)) {
      b = k;
      break;
    }
}

// tangent = normalise(normal x d), binormal = normalise(normal x tangent), d = normalised (1, 1, 1).
// The caller skips it when the driver does dot3 bump mapping itself.
void ComputeTangents(SceneObject& object);

}  // namespace glozmu
