/*
 * Builds mesh files from a scene read by Assimp or from a named primitive shape, and merges
 * keyframe tracks given as JSON into such a file. The import first indexes the animation channels
 * by node name, then walks the scene graph from the root, writing objects and nodes with their
 * keys, and finally places cameras and point lights through the transforms of the nodes that share
 * their names. Times from a scene are converted to frames at 60 a second, while JSON keys give
 * frames directly. Input that cannot be represented is reported by throwing ConvertError.
 */
#include "convert.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace glozmu::mesh {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFramesPerSecond = 60;

// Samples the surface on a grid of (rings + 1) by (sides + 1) points, u running along a ring and v
// across the rings. The last column repeats the first position on a closed shape, so that u can
// reach 1 at the seam instead of jumping back to 0. With 8 rings and 16 sides that is 153 vertices
// and 256 triangles. Indices are 16 bits wide, so the grid must not exceed 65536 points.
MeshObject Shape(const std::string& name, int rings, int sides,
                 const std::function<void(double u, double v, float out[3])>& point) {
  MeshObject o;
  o.name = name;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= sides; ++s) {
      float p[3];
      const double u = double(s) / sides, v = double(r) / rings;
      point(u, v, p);
      o.vertices.insert(o.vertices.end(), {p[0], p[1], p[2]});
      o.texCoords.insert(o.texCoords.end(), {float(u), float(v)});
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      // The corners of one cell: b follows a along the ring, c and d are the same two on the next
      // ring. With 16 sides, r = 1 and s = 2 give a = 19, b = 20, c = 36, d = 37. The two
      // triangles share the diagonal a-d and wind the same way.
      const uint16_t a = uint16_t(r * (sides + 1) + s), b = uint16_t(a + 1), c = uint16_t(a + sides + 1),
                     d = uint16_t(c + 1);
      o.faces.insert(o.faces.end(), {a, b, d, a, d, c});
    }
  return o;
}

// Ticks to seconds to the nearest frame: tick 10 at 24 ticks a second is frame 25. A rate of zero
// or less counts as 25, which makes the same tick frame 24.
int32_t Frame(double ticks, double ticksPerSecond) {
  return int32_t(std::lround(ticks / (ticksPerSecond > 0 ? ticksPerSecond : 25) * kFramesPerSecond));
}

// The working state of one import. The scene and the channels are borrowed from the Assimp
// importer, which must outlive this; the file holds copies. The channels and the tick rate have to
// be set before Node runs, because Tracks reads both.
struct Importer {
  const aiScene* scene = nullptr;
  MeshFile file;
  std::map<std::string, const aiNodeAnim*> channels;
  double ticksPerSecond = 25;

  // Every node of the scene graph becomes a node of the file, so that the player's chain of
  // transforms is the graph's: a node with meshes as mesh objects, any other as a dummy. Vertices
  // are written where the bind pose puts them, with the node's global axes and origin as the mesh
  // matrix (which the player inverts back to the node's own space), and every node gets keys of its
  // transform relative to its parent.
  void Node(const aiNode* node, const aiMatrix4x4& parentTransform, int parentIndex) {
    const aiMatrix4x4 global = parentTransform * node->mTransformation;
    const std::string name = node->mName.C_Str();
    // 0xFFFF marks a node without a parent.
    const uint16_t parent = parentIndex < 0 ? 0xFFFF : uint16_t(parentIndex);
    const std::vector<MeshTrack> tracks = Tracks(node);
    // Taken before anything is added, so it is the dummy or the first mesh of this node. If three
    // meshes land at 5, 6 and 7, the children hang from 5; the three carry the same tracks, so
    // they move as one.
    int index = int(file.nodes.size());  // the node its children hang from
    if (node->mNumMeshes == 0) file.nodes.push_back({0xB002, "$$$DUMMY", parent, name, {}, tracks});
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
      MeshObject o;
      o.name = node->mNumMeshes == 1 ? name : name + "_" + std::to_string(m);
      // Checked before the faces are read, since their indices are narrowed to 16 bits below.
      if (mesh->mNumVertices > 65535) throw ConvertError("mesh " + o.name + " has more than 65535 vertices");
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D p = global * mesh->mVertices[v];
        o.vertices.insert(o.vertices.end(), {p.x, p.y, p.z});
        if (mesh->HasTextureCoords(0))
          o.texCoords.insert(o.texCoords.end(), {mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y});
      }
      for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices != 3) continue;  // points and lines have no place in a 3DS mesh
        o.faces.insert(o.faces.end(), {uint16_t(face.mIndices[0]), uint16_t(face.mIndices[1]),
                                       uint16_t(face.mIndices[2])});
      }
      if (o.faces.size() / 3 > 65535) throw ConvertError("mesh " + o.name + " has more than 65535 faces");
      // X, Y and Z axis (the matrix's columns), then the origin.
      o.matrix = std::array<float, 12>{global.a1, global.b1, global.c1, global.a2, global.b2, global.c2,
                                       global.a3, global.b3, global.c3, global.a4, global.b4, global.c4};
      file.objects.push_back(o);
      // The parts of a node are siblings under its parent, not children of one another, or the
      // transform would be applied more than once.
      file.nodes.push_back({0xB002, o.name, parent, "", std::array<float, 3>{0, 0, 0}, tracks});
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c) Node(node->mChildren[c], global, index);
  }

  // Position, rotation and scale keys of the node relative to its parent: the animation's where it
  // has them, otherwise one key at frame 0 from the node's own transform.
  std::vector<MeshTrack> Tracks(const aiNode* node) {
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // The node's own transform supplies a key for each kind, and a kind is replaced only if the
    // channel has keys for it. An animation that only rotates thus keeps the node's position and
    // scale.
    node->mTransformation.Decompose(scaling, rotation, position);
    std::vector<aiVectorKey> positions{aiVectorKey(0, position)}, scales{aiVectorKey(0, scaling)};
    std::vector<aiQuatKey> rotations{aiQuatKey(0, rotation)};
    auto found = channels.find(node->mName.C_Str());
    if (found != channels.end()) {
      const aiNodeAnim* a = found->second;
      if (a->mNumPositionKeys > 0) positions.assign(a->mPositionKeys, a->mPositionKeys + a->mNumPositionKeys);
      if (a->mNumRotationKeys > 0) rotations.assign(a->mRotationKeys, a->mRotationKeys + a->mNumRotationKeys);
      if (a->mNumScalingKeys > 0) scales.assign(a->mScalingKeys, a->mScalingKeys + a->mNumScalingKeys);
    }
    MeshTrack positionTrack{0xB020, {}}, rotationTrack{0xB021, {}}, scaleTrack{0xB022, {}};
    for (const aiVectorKey& key : positions)
      positionTrack.keys.push_back(
          {Frame(key.mTime, ticksPerSecond), {}, {key.mValue.x, key.mValue.y, key.mValue.z}});
    // The player turns by the conjugate of the product of the keys read so far: each key is the
    // step that takes the previous orientation to this one on that reading.
    aiQuaternion previous;
    // With orientations q1 and q2 the steps are conj(q1) and q1 * conj(q2); their product is
    // conj(q2), whose conjugate is q2 again. For turns about z of 90 and then 180 degrees, both
    // keys come out as 90 degrees about -z. The first step starts from the identity, so it holds
    // the whole first orientation. The keys depend on their order: changing one alters the
    // orientation at those after it.
    for (const aiQuatKey& key : rotations) {
      aiQuaternion wanted = key.mValue;
      wanted.Normalize();
      aiQuaternion back = wanted;
      back.Conjugate();
      const aiQuaternion step = previous * back;
      previous = wanted;
      // Rounding can push w slightly past 1, where acos would give NaN.
      const double w = std::clamp(double(step.w), -1.0, 1.0);
      // s is the sine of half the angle, the length of the quaternion's vector part. Near zero
      // there is no axis to recover, so the z axis stands in; the turn is then none or a full one.
      const double angle = 2 * std::acos(w), s = std::sqrt(std::max(0.0, 1 - w * w));
      const float axis[3] = {s > 1e-9 ? float(step.x / s) : 0.0f, s > 1e-9 ? float(step.y / s) : 0.0f,
                             s > 1e-9 ? float(step.z / s) : 1.0f};
      rotationTrack.keys.push_back(
          {Frame(key.mTime, ticksPerSecond), {}, {float(angle), axis[0], axis[1], axis[2]}});
    }
    for (const aiVectorKey& key : scales)
      scaleTrack.keys.push_back({Frame(key.mTime, ticksPerSecond), {}, {key.mValue.x, key.mValue.y, key.mValue.z}});
    return {positionTrack, rotationTrack, scaleTrack};
  }

  // Climbs from the named node to the root, putting each parent's transform on the left. A name
  // that is not in the graph leaves the identity, so its camera or light keeps its coordinates.
  aiMatrix4x4 GlobalOf(const std::string& name) {
    aiMatrix4x4 m;
    for (const aiNode* n = scene->mRootNode->FindNode(name.c_str()); n; n = n->mParent)
      m = n->mTransformation * m;
    return m;
  }
};

}  // namespace

MeshFile ImportWithAssimp(const std::string& path) {
  Assimp::Importer importer;
  // Joining gives the faces shared vertices, which keeps meshes further from the 65535 limit.
  // Sorting by primitive type splits mixed meshes, so points and lines end up in meshes of their
  // own.
  const aiScene* scene = importer.ReadFile(
      path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType);
  if (!scene || !scene->mRootNode) throw ConvertError(importer.GetErrorString());
  Importer in;
  in.scene = scene;
  if (scene->mNumAnimations > 0) {
    // Just the first animation is taken; if two of its channels name the same node, the later one
    // wins.
    const aiAnimation* animation = scene->mAnimations[0];
    in.ticksPerSecond = animation->mTicksPerSecond;
    for (unsigned c = 0; c < animation->mNumChannels; ++c)
      in.channels[animation->mChannels[c]->mNodeName.C_Str()] = animation->mChannels[c];
    in.file.segment = std::array<int32_t, 2>{0, Frame(animation->mDuration, in.ticksPerSecond)};
  }
  in.Node(scene->mRootNode, aiMatrix4x4(), -1);
  for (unsigned i = 0; i < scene->mNumCameras; ++i) {
    const aiCamera* c = scene->mCameras[i];
    const aiMatrix4x4 m = in.GlobalOf(c->mName.C_Str());
    // The look-at vector is a direction, so it is added to the position before the transform; the
    // target is then a point that moves with the eye.
    const aiVector3D position = m * c->mPosition, target = m * (c->mPosition + c->mLookAt);
    MeshCamera camera;
    camera.name = c->mName.C_Str();
    camera.position[0] = position.x, camera.position[1] = position.y, camera.position[2] = position.z;
    camera.target[0] = target.x, camera.target[1] = target.y, camera.target[2] = target.z;
    // Focal length of a 36 mm wide frame with this horizontal field of view.
    camera.lens = c->mHorizontalFOV > 0 ? float(18.0 / std::tan(c->mHorizontalFOV / 2)) : 35.0f;
    in.file.cameras.push_back(camera);
  }
  for (unsigned i = 0; i < scene->mNumLights; ++i) {
    const aiLight* l = scene->mLights[i];
    if (l->mType != aiLightSource_POINT) continue;  // the engine's lights are all omni lights
    const aiVector3D position = in.GlobalOf(l->mName.C_Str()) * l->mPosition;
    MeshLight light;
    light.name = l->mName.C_Str();
    light.position[0] = position.x, light.position[1] = position.y, light.position[2] = position.z;
    // The floor of 1 leaves colours within range untouched and scales brighter ones down without
    // changing their hue: (4, 2, 1) becomes (1, 0.5, 0.25), while (0.5, 0.2, 0) stays.
    const float peak = std::max({l->mColorDiffuse.r, l->mColorDiffuse.g, l->mColorDiffuse.b, 1.0f});
    light.color =
        std::array<float, 3>{l->mColorDiffuse.r / peak, l->mColorDiffuse.g / peak, l->mColorDiffuse.b / peak};
    in.file.lights.push_back(light);
  }
  // Nodes do not count here: a scene of bare dummies is refused.
  if (in.file.objects.empty() && in.file.cameras.empty() && in.file.lights.empty())
    throw ConvertError("nothing to convert: no triangle meshes, cameras or point lights");
  return in.file;
}

MeshFile Primitive(const std::string& shape) {
  MeshFile file;
  if (shape == "cube") {
    MeshObject cube;
    cube.name = "CUBE";
    // For each side, the two axes it spans and the axis it faces along. Each triple appears twice,
    // for the positive and then the negative side.
    const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
    for (int s = 0; s < 6; ++s) {
      const float sign = (s % 2) ? -1.0f : 1.0f;
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      // Sides share no vertices, so each has the full texture square: 24 vertices and 12 triangles
      // in all.
      const uint16_t base = uint16_t(cube.vertices.size() / 3);
      for (const auto& c : corners) {
        float v[3];
        v[axes[s][2]] = sign;
        // Mirroring the first axis on negative sides reverses the winding there, so those faces
        // also point outwards.
        v[axes[s][0]] = c[0] * sign;
        v[axes[s][1]] = c[1];
        cube.vertices.insert(cube.vertices.end(), {v[0], v[1], v[2]});
        cube.texCoords.insert(cube.texCoords.end(), {(c[0] + 1) / 2, (c[1] + 1) / 2});
      }
      cube.faces.insert(cube.faces.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                           uint16_t(base + 2), uint16_t(base + 3)});
    }
    file.objects.push_back(cube);
  } else if (shape == "sphere") {
    // The first and last rings shrink to the poles, where one triangle of each cell has
    // practically no area.
    file.objects.push_back(Shape("SPHERE", 8, 16, [](double u, double v, float p[3]) {
      const double a = u * 2 * kPi, b = (1 - v) * kPi;  // pole to pole from -z: faces wind outwards
      p[0] = float(std::sin(b) * std::cos(a)), p[1] = float(std::sin(b) * std::sin(a)),
      p[2] = float(std::cos(b));
    }));
  } else if (shape == "torus") {
    file.objects.push_back(Shape("TORUS", 8, 16, [](double u, double v, float p[3]) {
      // r is the distance from the z axis: the tube's radius is 0.35 around a circle of radius 1,
      // so it runs from 0.65 to 1.35.
      const double a = u * 2 * kPi, b = v * 2 * kPi, r = 1 + 0.35 * std::cos(b);
      p[0] = float(r * std::cos(a)), p[1] = float(r * std::sin(a)), p[2] = float(0.35 * std::sin(b));
    }));
  } else if (shape == "plane") {
    file.objects.push_back(Shape("PLANE", 1, 1, [](double u, double v, float p[3]) {
      p[0] = float(u * 2 - 1), p[1] = float(v * 2 - 1), p[2] = 0;
    }));
  } else {
    throw ConvertError("unknown primitive " + shape + " (cube, sphere, torus or plane)");
  }
  // Identity axes and a zero origin, as the vertices are already in the object's own space. No
  // node is made here; AddTracks adds one if a track names the shape.
  file.objects[0].matrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  return file;
}

namespace {

// Keys [frame, v1 .. vn, tension?] of one track; rotations take no tension.
MeshTrack ReadTrack(const nlohmann::json& keys, uint16_t id, size_t values, const std::string& kind) {
  // A position key [30, 1, 2, 3, 0.5] is frame 30, the point (1, 2, 3) and tension 0.5. Rotation
  // values are copied unchanged, so they must already be steps from the previous key, as the
  // import computes them, not orientations.
  MeshTrack track{id, {}};
  for (const nlohmann::json& k : keys) {
    if (k.size() < values + 1)
      throw ConvertError(kind + " keys need a frame and " + std::to_string(values) + " values");
    MeshKey key;
    // Frames are 32-bit in the file; a number beyond that has no frame (and no defined conversion).
    const double frame = k.at(0).get<double>();
    // Written as a negated range so that NaN fails too. A fraction that passes is cut off: 12.9
    // becomes frame 12.
    if (!(frame >= double(INT32_MIN) && frame <= double(INT32_MAX)))
      throw ConvertError(kind + " key frame " + k.at(0).dump() + " is outside the 32-bit frame numbers");
    key.frame = int32_t(frame);
    for (size_t i = 0; i < values; ++i) key.value[i] = k.at(i + 1).get<float>();
    if (id != 0xB021 && k.size() > values + 1) key.tension = k.at(values + 1).get<float>();
    track.keys.push_back(key);
  }
  return track;
}

// Fewer than three values throw from at(); further ones are ignored.
std::array<float, 3> Triple(const nlohmann::json& values) {
  return {values.at(0).get<float>(), values.at(1).get<float>(), values.at(2).get<float>()};
}

// A camera with its eye and target nodes; the first keys also place the camera itself.
void AddCamera(MeshFile& file, const nlohmann::json& entry) {
  MeshCamera camera;
  camera.name = entry.at("name").get<std::string>();
  // Even a still camera needs lists of keys, such as [[0, x, y, z]]; a bare triple is refused by
  // ReadTrack.
  const nlohmann::json& eye = entry.at("position");
  const nlohmann::json& target = entry.at("target");
  // Eye and target share the camera's name and differ by id. The position track must stay first,
  // ahead of any roll, because the camera's own placement is read from tracks[0] below.
  MeshNode eyeNode{0xB003, camera.name, 0xFFFF, "", {}, {ReadTrack(eye, 0xB020, 3, "camera position")}};
  MeshNode targetNode{0xB004, camera.name, 0xFFFF, "", {}, {ReadTrack(target, 0xB020, 3, "camera target")}};
  if (entry.contains("roll")) eyeNode.tracks.push_back(ReadTrack(entry.at("roll"), 0xB024, 1, "roll"));
  for (int i = 0; i < 3; ++i) {
    camera.position[i] = eyeNode.tracks[0].keys.empty() ? 0 : eyeNode.tracks[0].keys[0].value[i];
    camera.target[i] = targetNode.tracks[0].keys.empty() ? 0 : targetNode.tracks[0].keys[0].value[i];
  }
  file.cameras.push_back(camera);
  file.nodes.push_back(eyeNode);
  file.nodes.push_back(targetNode);
}

}  // namespace

// Changes the file in place, entry by entry: if one throws, those before it have already been
// merged.
void AddTracks(MeshFile& file, const nlohmann::json& tracks) {
  for (const nlohmann::json& entry : tracks.value("nodes", nlohmann::json::array())) {
    const std::string name = entry.at("name").get<std::string>();
    MeshNode* node = nullptr;
    // There is no early exit, so the last node of that name is the one changed.
    for (MeshNode& n : file.nodes)
      if (n.name == name) node = &n;
    if (!node) {
      file.nodes.push_back({0xB002, name, 0xFFFF, "", {}, {}});
      // Taken after the push, which may move the vector's elements; no node is added while this
      // pointer is in use.
      node = &file.nodes.back();
    }
    const std::pair<const char*, uint16_t> kinds[] = {
        {"position", 0xB020}, {"rotation", 0xB021}, {"scale", 0xB022}};
    for (const auto& [kind, id] : kinds) {
      if (!entry.contains(kind)) continue;
      const MeshTrack track = ReadTrack(entry.at(kind), id, id == 0xB021 ? 4 : 3, kind);
      // Removing the old track of this id first leaves one per kind, while kinds the entry does
      // not mention keep their keys.
      std::erase_if(node->tracks, [&track](const MeshTrack& t) { return t.id == track.id; });
      node->tracks.push_back(track);
    }
  }
  for (const nlohmann::json& entry : tracks.value("cameras", nlohmann::json::array())) AddCamera(file, entry);
  for (const nlohmann::json& entry : tracks.value("lights", nlohmann::json::array())) {
    MeshLight light;
    light.name = entry.at("name").get<std::string>();
    const nlohmann::json& position = entry.at("position");
    // A nested array tells keys from a plain point: [[0, 1, 2, 3]] is a track, [1, 2, 3] a fixed
    // place. An empty list goes to Triple, which throws.
    if (!position.empty() && position.at(0).is_array()) {
      // Keyframed: a light node carries the track, its first key places the light itself.
      MeshNode node{0xB005, light.name, 0xFFFF, "", {}, {ReadTrack(position, 0xB020, 3, "light position")}};
      if (!node.tracks[0].keys.empty())
        std::copy(node.tracks[0].keys[0].value, node.tracks[0].keys[0].value + 3, light.position);
      file.nodes.push_back(node);
    } else {
      const std::array<float, 3> at = Triple(position);
      std::copy(at.begin(), at.end(), light.position);
    }
    if (entry.contains("color")) light.color = Triple(entry.at("color"));
    file.lights.push_back(light);
  }
}

}  // namespace glozmu::mesh
