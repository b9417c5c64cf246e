// Writing 3DS files: a chunk writer, and a whole file from a plain description (meshes with
// mapping coordinates and matrices, omni lights, cameras, the keyframer's nodes and tracks), as
// the mesh tool's convert writes them and the tests build their fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glozmu::mesh {

// Chunks are opened and closed like brackets; Close fills in the length.
struct ChunkWriter {
  std::string bytes;
  std::vector<size_t> open;

  void Begin(uint16_t id);
  void End();
  void U16(uint16_t v);
  void U32(uint32_t v);
  void F32(float v);
  void String(const std::string& s);  // zero-terminated
};

struct MeshKey {
  int32_t frame = 0;
  std::optional<float> tension;   // written with flag bit 0 when present
  float value[4] = {0, 0, 0, 0};  // position/scale: x, y, z; roll/fov: x; rotation: angle, axis x, y, z
};

struct MeshTrack {
  uint16_t id = 0;  // 0xB020 position, 0xB021 rotation, 0xB022 scale, 0xB023 fov, 0xB024 roll
  std::vector<MeshKey> keys;
};

struct MeshNode {
  uint16_t type = 0xB002;  // object, camera 0xB003, target 0xB004, light 0xB005
  std::string name;
  uint16_t parent = 0xFFFF;
  std::string instance;  // written as an instance-name chunk when not empty
  std::optional<std::array<float, 3>> pivot;
  std::vector<MeshTrack> tracks;
};

struct MeshObject {
  std::string name;
  std::vector<float> vertices;                  // x, y, z per vertex
  std::vector<float> texCoords;                 // u, v per vertex as the file holds them (empty: none)
  std::vector<uint16_t> faces;                  // a, b, c per face
  std::optional<std::array<float, 12>> matrix;  // X axis, Y axis, Z axis, origin
};

struct MeshLight {
  std::string name;
  float position[3] = {0, 0, 0};
  std::optional<std::array<float, 3>> color;  // float colour sub-chunk when present
};

struct MeshCamera {
  std::string name;
  float position[3] = {0, 0, 0}, target[3] = {0, 0, 0};
  float bank = 0, lens = 35;
};

struct MeshFile {
  std::optional<std::array<float, 3>> ambient;
  std::vector<MeshObject> objects;
  std::vector<MeshLight> lights;
  std::vector<MeshCamera> cameras;
  std::optional<std::array<int32_t, 2>> segment;
  std::vector<MeshNode> nodes;  // depth-first; parent = position of the parent node
};

std::string Write3ds(const MeshFile& file);

}  // namespace glozmu::mesh
