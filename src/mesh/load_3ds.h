// The 3DS loader: meshes with mapping coordinates and local matrices, omni lights, cameras, the
// ambient colour and the keyframer's hierarchy and tracks, read into a freshly initialised Scene.
// Everything else in the file is skipped. Never reads outside the file: a chunk shorter than its
// header ends its loop, a chunk running past its parent or the file is read up to there and ends
// its loop, and counts never allocate more than the rest of the file can hold.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "mesh/scene_records.h"

namespace glozmu {

// Initialises the scene, names it after the file and reads the file through the memory files
// (second slot while the script holds the first). A missing or foreign file gives the empty scene.
void Load3ds(std::string_view fileName, Scene& scene);

// Reads a whole 3DS file held in memory into the scene as it is (callers initialise it).
void Read3ds(std::span<const uint8_t> bytes, Scene& scene);

}  // namespace glozmu
