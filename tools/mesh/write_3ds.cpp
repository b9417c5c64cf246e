/*
 * Serializes a MeshFile into the bytes of a 3DS file. Write3ds walks the description once, in file
 * order: meshes, lights and cameras inside one chunk, then the keyframer's nodes in a second.
 * ChunkWriter appends to a single string and keeps a stack of open chunks, so lengths need not be
 * known in advance, but every Begin needs its End in reverse order.
 */
#include "write_3ds.h"

#include <cstring>

namespace glozmu::mesh {

// Remembers where the chunk starts and leaves a zero length for End to overwrite.
void ChunkWriter::Begin(uint16_t id) {
  open.push_back(bytes.size());
  U16(id);
  U32(0);
}

// The length counts from the id, so it includes the six header bytes and all nested chunks: a
// colour chunk of three floats is 6 + 12 = 18.
void ChunkWriter::End() {
  const size_t start = open.back();
  open.pop_back();
  const uint32_t length = uint32_t(bytes.size() - start);
  // Skips the two id bytes and stores the low byte first, so 18 becomes 12 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) bytes[start + 2 + size_t(i)] = char(length >> (8 * i));
}

void ChunkWriter::U16(uint16_t v) {
  bytes.push_back(char(v));
  bytes.push_back(char(v >> 8));
}

void ChunkWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i)));
}

void ChunkWriter::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(bits);
}

void ChunkWriter::String(const std::string& s) {
  bytes.append(s);
  bytes.push_back('\0');
}

namespace {

void WriteColour(ChunkWriter& w, const std::array<float, 3>& c) {
  w.Begin(0x0010);
  for (float f : c) w.F32(f);
  w.End();
}

void WriteTrack(ChunkWriter& w, const MeshTrack& track) {
  w.Begin(track.id);
  w.U16(0);
  w.U32(0);
  w.U32(0);
  w.U32(uint32_t(track.keys.size()));
  // Must agree with how MeshKey::value is filled: angle and axis take four floats, field of view
  // and roll one, position and scale three.
  const int values = track.id == 0xB021 ? 4 : (track.id == 0xB023 || track.id == 0xB024 ? 1 : 3);
  for (const MeshKey& key : track.keys) {
    w.U32(uint32_t(key.frame));
    // The flag word tells a reader whether a tension float follows. A position key takes 18 bytes
    // without it and 22 with it.
    w.U16(key.tension ? 1 : 0);
    if (key.tension) w.F32(*key.tension);
    for (int i = 0; i < values; ++i) w.F32(key.value[i]);
  }
  w.End();
}

}  // namespace

std::string Write3ds(const MeshFile& file) {
  ChunkWriter w;
  w.Begin(0x4D4D);
  w.Begin(0x0002);
  w.U32(3);
  w.End();
  w.Begin(0x3D3D);
  if (file.ambient) {
    w.Begin(0x2100);
    WriteColour(w, *file.ambient);
    w.End();
  }
  for (const MeshObject& object : file.objects) {
    w.Begin(0x4000);
    w.String(object.name);
    w.Begin(0x4100);
    w.Begin(0x4110);
    w.U16(uint16_t(object.vertices.size() / 3));
    for (float f : object.vertices) w.F32(f);
    w.End();
    if (!object.texCoords.empty()) {
      w.Begin(0x4140);
      w.U16(uint16_t(object.texCoords.size() / 2));
      for (float f : object.texCoords) w.F32(f);
      w.End();
    }
    w.Begin(0x4120);
    w.U16(uint16_t(object.faces.size() / 3));
    // Leftover indices are dropped here as in the count above: seven indices give 2 faces and two
    // passes.
    for (size_t i = 0; i + 2 < object.faces.size(); i += 3) {
      w.U16(object.faces[i]);
      w.U16(object.faces[i + 1]);
      w.U16(object.faces[i + 2]);
      w.U16(7);  // all three edges visible
    }
    w.End();
    if (object.matrix) {
      w.Begin(0x4160);
      for (float f : *object.matrix) w.F32(f);
      w.End();
    }
    w.End();
    w.End();
  }
  for (const MeshLight& light : file.lights) {
    w.Begin(0x4000);
    w.String(light.name);
    w.Begin(0x4600);
    for (float f : light.position) w.F32(f);
    if (light.color) WriteColour(w, *light.color);
    w.End();
    w.End();
  }
  for (const MeshCamera& camera : file.cameras) {
    w.Begin(0x4000);
    w.String(camera.name);
    w.Begin(0x4700);
    for (float f : camera.position) w.F32(f);
    for (float f : camera.target) w.F32(f);
    w.F32(camera.bank);
    w.F32(camera.lens);
    w.End();
    w.End();
  }
  w.End();
  if (file.segment || !file.nodes.empty()) {
    w.Begin(0xB000);
    if (file.segment) {
      w.Begin(0xB008);
      w.U32(uint32_t((*file.segment)[0]));
      w.U32(uint32_t((*file.segment)[1]));
      w.End();
    }
    for (const MeshNode& node : file.nodes) {
      w.Begin(node.type);
      w.Begin(0xB010);
      w.String(node.name);
      w.U16(0);
      w.U16(0);
      // A position in file.nodes, so the nodes must be written in the order they are stored.
      w.U16(node.parent);
      w.End();
      if (!node.instance.empty()) {
        w.Begin(0xB011);
        w.String(node.instance);
        w.End();
      }
      if (node.pivot) {
        w.Begin(0xB013);
        for (float f : *node.pivot) w.F32(f);
        w.End();
      }
      for (const MeshTrack& track : node.tracks) WriteTrack(w, track);
      w.End();
    }
    w.End();
  }
  // Closes the outermost chunk, whose length is only now that of the whole file.
  w.End();
  return w.bytes;
}

}  // namespace glozmu::mesh
