#include "mesh/load_3ds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/short_string.h"
#include "mesh/mesh_normals.h"
#include "storage/memory_file.h"

namespace glozmu {
namespace {

enum : uint16_t {
  kMain = 0x4D4D,
  kEditor = 0x3D3D,
  kAmbient = 0x2100,
  kNamedObject = 0x4000,
  kMesh = 0x4100,
  kPointArray = 0x4110,
  kFaceArray = 0x4120,
  kMappingCoordinates = 0x4140,
  kMeshMatrix = 0x4160,
  kLight = 0x4600,
  kCamera = 0x4700,
  kFloatColour = 0x0010,
  kFloatColourGamma = 0x0013,
  kKeyframer = 0xB000,
  kObjectNode = 0xB002,
  kCameraNode = 0xB003,
  kTargetNode = 0xB004,
  kLightNode = 0xB005,
  kSegment = 0xB008,
  kNodeHeader = 0xB010,
  kInstanceName = 0xB011,
  kPivot = 0xB013,
  kPositionTrack = 0xB020,
  kRotationTrack = 0xB021,
  kScaleTrack = 0xB022,
  kFovTrack = 0xB023,
  kRollTrack = 0xB024,
};

constexpr int64_t kHeaderSize = 6;

// The working state of one load. Reads past the end of the file give zeros and still advance,
// as the memory files do, so a loop can always test `pos < end`.
struct Reader {
  std::span<const uint8_t> bytes;
  int64_t pos = 0;
  Scene* scene = nullptr;
  std::string nodeName;
  float colour[3] = {0, 0, 0};
  int32_t mapIndex = 0;
  int32_t nodeObject = -1;  // object found by the last node header
  std::string previousName;
  int32_t previousParent = kNoParent;

  int64_t end() const { return int64_t(bytes.size()); }
  int64_t left() const { return std::max<int64_t>(0, end() - pos); }

  void Read(void* out, int64_t n) {
    uint8_t* o = static_cast<uint8_t*>(out);
    for (int64_t i = 0; i < n; ++i) o[i] = pos + i < end() ? bytes[size_t(pos + i)] : 0;
    pos += n;
  }
  uint16_t U16() {
    uint8_t b[2];
    Read(b, 2);
    return uint16_t(b[0] | b[1] << 8);
  }
  uint32_t U32() {
    uint8_t b[4];
    Read(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  Vec3 V3() {
    Vec3 v;
    v.x = F32();
    v.y = F32();
    v.z = F32();
    return v;
  }
  // Zero-terminated; the first 255 characters are kept, the rest up to the zero is skipped.
  std::string String() {
    std::string s;
    while (pos < end()) {
      const char c = char(bytes[size_t(pos++)]);
      if (c == 0) break;
      if (s.size() < kShortStringMax) s.push_back(c);
    }
    return s;
  }
};

// One chunk loop: header, handler, jump to the chunk's end, while there is file before `limit`.
// The handler sees the chunk's end cut to the limit; it returns false to stop the loop (a range
// rule). A length below the header size, or one running past the limit, ends the loop.
template <typename Handler>
void ChunkLoop(Reader& r, int64_t limit, Handler handle) {
  limit = std::min(limit, r.end());
  while (r.pos < limit) {
    const int64_t start = r.pos;
    const uint16_t id = r.U16();
    const int64_t length = r.U32();
    if (length < kHeaderSize) return;
    const bool overruns = start + length > limit;
    const int64_t chunkEnd = overruns ? limit : start + length;
    if (!handle(id, chunkEnd)) return;
    r.pos = chunkEnd;
    if (overruns) return;
  }
}

// The first sub-chunk as a float colour; any other kind keeps the previous colour of this file.
void ReadColour(Reader& r) {
  const uint16_t id = r.U16();
  r.U32();
  if (id == kFloatColour || id == kFloatColourGamma)
    for (float& c : r.colour) c = r.F32();
}

// A count from the file, cut to what the rest of the file can hold at `size` bytes an element.
int64_t CappedCount(const Reader& r, int64_t count, int64_t size) {
  return std::min(count, r.left() / size + 1);
}

void ReadMesh(Reader& r, int64_t meshEnd) {
  Scene& scene = *r.scene;
  scene.objects.push_back(NewMeshObject(r.nodeName));
  SceneObject& object = scene.objects.back();
  r.mapIndex = 0;
  ChunkLoop(r, meshEnd, [&](uint16_t id, int64_t) {
    if (id < 0x4101 || id > 0x41FF) return false;
    if (id == kPointArray) {
      // A second point array replaces the first instead of counting on past its storage.
      const int64_t n = r.U16();
      object.vertices.clear();
      object.vertices.reserve(size_t(CappedCount(r, n, 12)));
      for (int64_t i = 0; i < n && r.pos < r.end(); ++i) object.vertices.push_back(r.V3());
      object.vertexCount = int32_t(object.vertices.size());
      object.texCoords.assign(object.vertices.size(), TexCoord{});
      object.normals.assign(object.vertices.size(), Vec3{});
    } else if (id == kFaceArray) {
      const int64_t n = r.U16();
      object.faces.clear();
      object.faceFlags.clear();
      object.faces.reserve(size_t(CappedCount(r, n, 8)));
      for (int64_t i = 0; i < n && r.pos < r.end(); ++i) {
        Face face;
        face.a = r.U16();
        face.b = r.U16();
        face.c = r.U16();
        object.faces.push_back(face);
        object.faceFlags.push_back(r.U16());
      }
      object.faceCount = int32_t(object.faces.size());
    } else if (id == kMappingCoordinates) {
      const int64_t n = r.U16();
      for (int64_t i = 0; i < n && r.pos < r.end(); ++i) {
        const float u = r.F32();
        const float v = r.F32();
        if (size_t(r.mapIndex) < object.texCoords.size()) object.texCoords[size_t(r.mapIndex)] = {u, -v};
        ++r.mapIndex;
      }
    } else if (id == kMeshMatrix) {
      const Vec3 x = r.V3(), y = r.V3(), z = r.V3(), origin = r.V3();
      Mat4 m;
      m[0] = x.x, m[4] = x.y, m[8] = x.z;
      m[1] = y.x, m[5] = y.y, m[9] = y.z;
      m[2] = z.x, m[6] = z.y, m[10] = z.z;
      m[15] = 1;
      object.pivot = Vec3{-origin.x, -origin.y, -origin.z};
      Mat4NormalMatrix(object.meshMatrix, m);
      Mat4InvertScaledRigid(object.inverseMeshMatrix, object.meshMatrix);
    }
    return true;
  });
  // Faces that name a vertex the mesh does not have are dropped: everything after the loader
  // indexes the vertex arrays with them.
  size_t kept = 0;
  for (size_t f = 0; f < object.faces.size(); ++f) {
    const Face& face = object.faces[f];
    if (face.a >= object.vertexCount || face.b >= object.vertexCount || face.c >= object.vertexCount)
      continue;
    object.faces[kept] = face;
    object.faceFlags[kept] = object.faceFlags[f];
    ++kept;
  }
  object.faces.resize(kept);
  object.faceFlags.resize(kept);
  object.faceCount = int32_t(kept);
  object.faceNormals.assign(kept, Vec3{});
  ComputeMeshNormals(object.vertices.data(), object.vertexCount, object.faces.data(), object.faceCount,
                     object.normals.data(), object.faceNormals.data());
  ComputeBoundingBox(object.vertices.data(), object.vertexCount, object.boundingBox);
  ++scene.objectCount;
}

void ReadNamedObject(Reader& r, int64_t objectEnd) {
  r.nodeName = r.String();
  ChunkLoop(r, objectEnd, [&](uint16_t id, int64_t chunkEnd) {
    if (id < 0x4001 || id > 0x4FFF) return false;
    Scene& scene = *r.scene;
    if (id == kMesh) {
      ReadMesh(r, chunkEnd);
    } else if (id == kLight) {
      SceneLight light;
      light.position = r.V3();
      light.name = r.nodeName;
      ReadColour(r);
      std::copy(r.colour, r.colour + 3, light.color);
      scene.lights.push_back(std::move(light));
      ++scene.lightCount;
    } else if (id == kCamera) {
      SceneCamera camera;
      camera.position = r.V3();
      camera.target = r.V3();
      camera.bank = r.F32();
      camera.lens = r.F32();
      camera.name = r.nodeName;
      scene.cameras.push_back(std::move(camera));
      ++scene.cameraCount;
    }
    return true;
  });
}

template <typename Record>
Record* FindByName(std::vector<Record>& records, const std::string& name) {
  for (Record& record : records)
    if (record.name == name) return &record;
  return nullptr;
}

int32_t FindObject(const Scene& scene, const std::string& name) {
  for (size_t i = 0; i < scene.objects.size(); ++i)
    if (scene.objects[i].name == name) return int32_t(i);
  return -1;
}

// Nodes come depth-first and name their parent by position: the previous node is the parent when
// it is a root or a shallower node; otherwise walk up from it to a node with the same parent.
std::string ParentNameOf(const Reader& r, uint16_t parent) {
  if (parent == kNoParent) return {};
  if (r.previousParent == kNoParent || r.previousParent < parent) return r.previousName;
  std::string walk = r.previousName;
  const Scene& scene = *r.scene;
  for (size_t steps = 0; steps <= scene.objects.size(); ++steps) {
    const int32_t index = FindObject(scene, walk);
    if (index < 0) return {};
    const SceneObject& object = scene.objects[size_t(index)];
    if (object.parentId == parent) return object.parentName;
    if (object.parentId == kNoParent) return {};
    walk = object.parentName;
  }
  return {};
}

void ReadNodeHeader(Reader& r) {
  r.nodeName = r.String();
  r.U16();
  r.U16();
  const uint16_t parent = r.U16();
  Scene& scene = *r.scene;
  // A dummy is an object like a mesh: it counts, and children find it as their parent.
  if (r.nodeName == "$$$DUMMY") {
    scene.objects.push_back(NewDummyObject());
    ++scene.objectCount;
  }
  r.nodeObject = FindObject(scene, r.nodeName);
  if (r.nodeObject < 0) return;
  std::string parentName = ParentNameOf(r, parent);
  SceneObject& object = scene.objects[size_t(r.nodeObject)];
  object.parentId = parent;
  object.parentName = std::move(parentName);
  r.previousParent = parent;
  r.previousName = r.nodeName;
}

// Track header: flags, 8 unused bytes, key count (cut to what the file can hold).
int32_t ReadTrackHeader(Reader& r, int64_t smallestKey) {
  r.U16();
  r.pos += 8;
  const int64_t count = r.U32();
  return int32_t(std::min<int64_t>(count, r.left() / smallestKey));
}

// Spline values of a key: tension, continuity, bias, ease to, ease from for flag bits 0..4.
float ReadSplineValues(Reader& r) {
  const uint16_t flags = r.U16();
  float tension = 0.5f;
  for (int bit = 0; bit < 5; ++bit)
    if (flags & (1 << bit)) {
      const float value = r.F32();
      if (bit == 0) tension = value;
    }
  return tension;
}

void ReadTrack(Reader& r, KeyList& track, int components) {
  const int32_t count = ReadTrackHeader(r, 6 + 4 * components);
  CreateKeyList(track, count);
  for (int32_t i = 0; i < count && r.pos < r.end(); ++i) {
    const int32_t frame = r.I32();
    const float tension = ReadSplineValues(r);
    Vec3 v;
    v.x = r.F32();
    if (components == 3) {
      v.y = r.F32();
      v.z = r.F32();
    }
    AppendKey(track, frame, tension, v.x, v.y, v.z);
  }
  ComputeKeyTangents(track);
}

void ReadRotationTrack(Reader& r, RotationKeyList& track) {
  const int32_t count = ReadTrackHeader(r, 22);
  track.capacity = count;
  track.count = 0;
  track.items.assign(size_t(count), RotationKey{});
  Quat rotation{1, 0, 0, 0};
  for (int32_t i = 0; i < count && r.pos < r.end(); ++i) {
    RotationKey& key = track.items[size_t(i)];
    key.frame = r.I32();
    ReadSplineValues(r);
    const float angle = r.F32();
    const Vec3 axis = r.V3();
    Quat q;
    QuatFromAxisAngle(q, angle, axis.x, axis.y, axis.z);
    QuatMultiply(rotation, rotation, q);
    key.rotation = rotation;
    ++track.count;
  }
  ComputeRotationControls(track);
}

void ReadNode(Reader& r, uint16_t nodeType, int64_t nodeEnd) {
  // Children of one node; the node's own end bounds them, so the next node is read by the
  // keyframer loop.
  ChunkLoop(r, nodeEnd, [&](uint16_t id, int64_t) {
    Scene& scene = *r.scene;
    KeyList scratch;
    switch (id) {
      case kNodeHeader:
        ReadNodeHeader(r);
        break;
      case kInstanceName:
        r.nodeName = r.String();
        if (r.nodeObject >= 0) scene.objects[size_t(r.nodeObject)].name = r.nodeName;
        r.previousName = r.nodeName;
        break;
      case kPivot: {
        const Vec3 p = r.V3();
        const int32_t index = FindObject(scene, r.nodeName);
        if (index < 0) break;
        SceneObject& object = scene.objects[size_t(index)];
        object.meshMatrix[12] = float(double(object.meshMatrix[12]) - p.x);
        object.meshMatrix[13] = float(double(object.meshMatrix[13]) - p.y);
        object.meshMatrix[14] = float(double(object.meshMatrix[14]) - p.z);
        Mat4InvertScaledRigid(object.inverseMeshMatrix, object.meshMatrix);
        break;
      }
      case kPositionTrack: {
        KeyList* track = &scratch;
        if (nodeType == kObjectNode) {
          if (SceneObject* o = FindByName(scene.objects, r.nodeName)) track = &o->positionTrack;
        } else if (nodeType == kCameraNode) {
          if (SceneCamera* c = FindByName(scene.cameras, r.nodeName)) track = &c->positionTrack;
        } else if (nodeType == kTargetNode) {
          if (SceneCamera* c = FindByName(scene.cameras, r.nodeName)) track = &c->targetTrack;
        } else if (SceneLight* l = FindByName(scene.lights, r.nodeName)) {
          track = &l->positionTrack;
        }
        ReadTrack(r, *track, 3);
        break;
      }
      case kScaleTrack:
        if (nodeType != kObjectNode) break;
        if (SceneObject* o = FindByName(scene.objects, r.nodeName))
          ReadTrack(r, o->scaleTrack, 3);
        else
          ReadTrack(r, scratch, 3);
        break;
      case kFovTrack:
      case kRollTrack:
        if (nodeType != kCameraNode) break;
        if (SceneCamera* c = FindByName(scene.cameras, r.nodeName))
          ReadTrack(r, id == kFovTrack ? c->fovTrack : c->rollTrack, 1);
        else
          ReadTrack(r, scratch, 1);
        break;
      case kRotationTrack:
        if (nodeType != kObjectNode) break;
        if (SceneObject* o = FindByName(scene.objects, r.nodeName)) {
          ReadRotationTrack(r, o->rotationTrack);
        } else {
          RotationKeyList dropped;
          ReadRotationTrack(r, dropped);
        }
        break;
      default:
        break;
    }
    return true;
  });
}

void ReadKeyframer(Reader& r) {
  ChunkLoop(r, r.end(), [&](uint16_t id, int64_t chunkEnd) {
    if (id >= kObjectNode && id <= kLightNode) {
      ReadNode(r, id, chunkEnd);
    } else if (id == kSegment) {
      r.scene->firstKeyFrame = r.I32();
      r.scene->lastKeyFrame = r.I32();
    }
    return true;
  });
}

// The editor loop runs to the end of the file, so a keyframer (and any later top-level ambient or
// named object) after the editor chunk is read here.
void ReadEditor(Reader& r) {
  ChunkLoop(r, r.end(), [&](uint16_t id, int64_t chunkEnd) {
    if (id == kAmbient) {
      ReadColour(r);
      std::copy(r.colour, r.colour + 3, r.scene->ambientColor);
    } else if (id == kNamedObject) {
      ReadNamedObject(r, chunkEnd);
    } else if (id == kKeyframer) {
      ReadKeyframer(r);
    }
    return true;
  });
}


}  // namespace

void Read3ds(std::span<const uint8_t> bytes, Scene& scene) {
  Reader r;
  r.bytes = bytes;
  r.scene = &scene;
  if (r.U16() != kMain) return;
  r.U32();
  ChunkLoop(r, r.end(), [&](uint16_t id, int64_t) {
    if (id == kEditor) ReadEditor(r);
    return true;
  });
  if (scene.lightCount > kMaxSceneLights) {
    scene.lightCount = kMaxSceneLights;
    scene.lights.resize(kMaxSceneLights);
  }
}

void Load3ds(std::string_view fileName, Scene& scene) {
  scene = Scene{};
  scene.name = ShortString(fileName);
  MemoryFile file;
  if (!OpenMemoryFile(fileName, file)) return;
  Read3ds(MemoryFileBytes(file), scene);
  CloseMemoryFile(file);
}

}  // namespace glozmu
