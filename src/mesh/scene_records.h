// The records of a 3D scene: objects (meshes and dummy nodes), cameras, omni lights, particle
// systems, generated terrains and the working data of flexible objects. Plain data with their
// defaults as the loaders create them; arrays are sized by the counts beside them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/key_list.h"
#include "math/rotation_keys.h"
#include "math/vector_math.h"

namespace glozmu {

// GL values the script words stand for (kept as numbers: the records hold no GL types).
constexpr int32_t kEnvModulate = 8448;
constexpr int32_t kEnvReplace = 7681;
constexpr int32_t kBlendOne = 1;
constexpr int32_t kBlendSrcColor = 768;
constexpr int32_t kBlendSrcAlpha = 770;
constexpr int32_t kBlendOneMinusSrcAlpha = 771;
constexpr int32_t kBlendDstColor = 774;

constexpr int32_t kMaxVertexFrames = 50;
constexpr int32_t kMaxSceneLights = 8;       // the eight OpenGL lights
constexpr int32_t kNoParent = 65535;         // parentId of a root node
constexpr uint16_t kOpenEdgeBase = 65533;    // second face of an open edge: 65533 + its first corner
constexpr float kFarPlane = 50.0f;           // the renderer's far-plane distance
constexpr float kBoxStart = 10000000.0f;     // start of every min/max search
constexpr float kFallbackNormal = 0.57735f;  // normal of a degenerate face or a vertex without faces

struct TexCoord {
  float u = 0, v = 0;
};

struct Face {
  int32_t a = 0, b = 0, c = 0;
  int32_t& operator[](int i) { return i == 0 ? a : (i == 1 ? b : c); }
  int32_t operator[](int i) const { return i == 0 ? a : (i == 1 ? b : c); }
};

// First face, and the second face or kOpenEdgeBase + k for an open edge starting at corner k.
struct Edge {
  uint16_t first = 0, second = 0;
};

// What a base edge's end points are found from, so that the springs do not look the faces up on
// every force evaluation: the corners of its first face and of its second, and which corners of the
// first the second has by index (those always match). An open edge keeps its two ends as corners 0
// and 1, both marked.
struct FlexEdgeEnds {
  Face first, second;
  uint8_t shared = 0;  // bit k: corner k of `first`
};

struct FlexSet {
  std::vector<std::array<Vec3, 2>> velocities;  // per vertex of the unextended mesh
  std::vector<Vec3> restPositions;
};

struct FlexState {
  FlexSet sets[5];
  std::vector<float> restLengths;  // per edge of the unextended mesh (first set only)
  float flexValue1 = 0, flexValue2 = 0, flexValue3Scaled = 0, flexInverseValue4 = 0, flexValue4 = 0,
        flexValue5 = 0;
  Vec3 flexVector;
  float flexValue9 = 0, flexValue9Squared = 0, flexValue10 = 0;
  int32_t segments = 0;
  std::vector<Face> baseFaces;
  std::vector<Vec3> baseNormals;
  std::vector<Vec3> baseFaceNormals;
  std::vector<Edge> baseEdges;
  std::vector<FlexEdgeEnds> edgeEnds;  // per base edge; looked up only where present
  int32_t baseVertexCount = 0, baseFaceCount = 0, baseEdgeCount = 0;
};

struct SceneObject {
  std::vector<Vec3> vertices;
  std::vector<TexCoord> texCoords;  // v stored negated from the file
  std::vector<TexCoord> texCoords2;
  std::vector<Vec3> tangents, binormals;
  std::vector<Face> faces;
  std::vector<uint16_t> faceFlags;
  std::vector<Vec3> normals, faceNormals;
  std::vector<Edge> edges;
  std::array<std::vector<Vec3>, kMaxVertexFrames> vertexFrames;
  std::array<std::vector<Vec3>, kMaxVertexFrames> normalFrames;
  int32_t vertexCount = 0, vertexFrameCount = 0, faceCount = 0, edgeCount = 0;
  uint8_t textureMap = 1, glossMap = 0, envMap = 0, blended = 0, bumpMap = 0, refractMap = 0, toon = 0,
          castsShadow = 0, flex = 0, fur = 0;
  int32_t silhouetteWidth = 0;
  uint8_t silhouetteSmooth = 0;
  int32_t toonBlendSource = kBlendDstColor, toonBlendDest = kBlendSrcColor;
  int32_t blendSource = kBlendSrcAlpha, blendDest = kBlendOne;
  float refractOffset[2] = {0, 0};
  float refractStrength = 0;
  std::vector<uint8_t> bumpImage;  // 4 bytes a pixel, red and blue exchanged
  int32_t bumpImageWidth = 0, bumpImageHeight = 0;
  int32_t envMapLinear = 0;
  float envMapPlaneS[4] = {0, 0, 0, 0};
  float envMapPlaneT[4] = {0, 0, 0, 0};
  Mat4 meshMatrix = IdentityMatrix();
  Mat4 inverseMeshMatrix = IdentityMatrix();
  Vec3 pivot;
  KeyList positionTrack, scaleTrack;
  RotationKeyList rotationTrack;
  int32_t morphParameter = 0;
  float copyRange[3] = {0, 0, 0};
  float copyStep[3] = {0, 0, 0};
  float copyTextureScale = 0;
  Vec3 furState, furGravity;
  int32_t furLayers = 0;
  float furParameters[3] = {0, 0, 0};
  int32_t furLayerIndex = 0;
  float depthFactor = 0;
  FlexState flexState;
  uint8_t flexUseBoundingBox = 1, flexNone = 0, boxCulling = 0;
  Vec3 boundingBox[8];
  uint8_t visible = 1;
  uint8_t shadowLightFlags[8] = {};
  int32_t texture = 0, envTexture = 0, bumpTexture = 0, bumpTexture2 = 0, toonTexture = 0, glossTexture = 0,
          refractTexture = 0, furTexture = 0;
  int32_t textureEnvMode = kEnvModulate, envTextureEnvMode = 0, bumpTextureEnvMode = 0,
          bumpTexture2EnvMode = 0, toonTextureEnvMode = 0, glossTextureEnvMode = 0, refractTextureEnvMode = 0,
          furTextureEnvMode = 0;
  float surfaceAmbient[3] = {1, 1, 1};
  float surfaceDiffuse[3] = {1, 1, 1};
  float surfaceSpecular[3] = {1, 1, 1};
  float surfaceShininess = 0.1f;
  std::string name;
  std::string parentName;
  int32_t parentId = kNoParent;
  uint8_t isDummy = 0;

  static Mat4 IdentityMatrix() {
    Mat4 m;
    Mat4Identity(m);
    return m;
  }
};

struct SceneCamera {
  Vec3 position, target;
  float bank = 0, lens = 0, zScale = 1.0f;
  KeyList positionTrack, targetTrack, rollTrack, fovTrack;
  std::string name;
};

struct SceneLight {
  Vec3 position;
  float color[3] = {0, 0, 0};
  KeyList positionTrack;
  int32_t flareTexture = 0, flareTexture2 = 0;
  int32_t flareEnvMode = kEnvModulate, flareEnvMode2 = kEnvModulate;
  float flareSize = 1.0f, flareFade = 1.0f;
  float pulseFrequency = 0, pulseAmplitude = 0, pulsePhase = 0;
  uint8_t flareVisible = 1;
  Vec3 screenPosition, velocity;
  int32_t attractorCount = 0;
  std::vector<std::array<float, 4>> attractors;  // position, strength
  std::string name;
};

struct Particle {
  Vec3 position, velocity;
  int32_t age = 0;
  float color[3] = {0, 0, 0};
};

struct ParticleSystem {
  int32_t lifetime = 0, particleCount = 0, attractorCount = 0, lifetimeSpread = 0;
  float particleSize = 0, positionSpread = 0, velocitySpread = 0;
  std::vector<Particle> particles;
  Vec3 spawnPosition, birthVelocity, acceleration;
  std::vector<std::array<float, 4>> attractors;
  float colorSettings[3] = {0, 0, 0};
  int32_t blendSource = kBlendSrcAlpha, blendDest = kBlendOne;
  uint8_t hasBounds = 0, enabled = 1, invertGrowth = 1;
  Vec3 bounds[8];
  int32_t texture = 0;
  int32_t textureEnvMode = kEnvModulate;
  std::string name;
};

struct PlacedObject {
  int32_t objectIndex = 0;
  float angle = 0;
  Vec3 position;
};

struct LodTerrain {
  int32_t gridWidth = 0, gridHeight = 0, lodQuality = 0, maxFaces = 5000, maxVertices = 7500;
  std::vector<uint8_t> heightMap, errorMap, objectMap;
  int32_t sceneIndex = 0, objectIndex = 0;
  float scale[3] = {0, 0, 0};
  int32_t placedObjectCount = 0;
  std::array<PlacedObject, 300> placedObjects;
  std::string name;
};

struct Scene {
  std::vector<SceneObject> objects;
  std::vector<SceneCamera> cameras;
  std::vector<SceneLight> lights;
  std::vector<ParticleSystem> particleSystems;
  int32_t objectCount = 0, cameraCount = 0, lightCount = 0, particleSystemCount = 0;
  float ambientColor[3] = {0, 0, 0};
  float fogColor[3] = {0, 0, 0};
  float fogDensity = 0.5f;
  float fogStart = float(0.2 * kFarPlane);
  float fogEnd = kFarPlane;
  int32_t activeCamera = 0, firstKeyFrame = 0, lastKeyFrame = 0;
  uint8_t shadows = 0, additiveShadows = 0, lightingEnabled = 1, fogEnabled = 0;
  float shadowStrength = 0.5f;
  int32_t lodTerrainIndex = -1;
  std::string name;
};

// A mesh (or terrain) object and a keyframer dummy node with their creation defaults.
SceneObject NewMeshObject(const std::string& name);
SceneObject NewDummyObject();

// The counts of objects and lights a pass may walk: the scene's own, limited to its arrays (and
// lights to the eight OpenGL lights).
int32_t SceneObjectCount(const Scene& scene);
int32_t SceneLightCount(const Scene& scene);

// Entries of the ring of recent shapes a furry soft body keeps for its shells: layers x lag / 60
// frames, rounded, at most kMaxVertexFrames. Fewer than half an entry (a lag or layer count of 0
// or below, NaN) gives no ring, and so does a product too large to round (beyond 64 bits).
// Scene building fills, fur clips refill and the shells read exactly these entries.
int32_t FurRingLength(int32_t layers, float lag);

// The eight corners of the box around `count` points, in boundingBox order; no points keep the
// search's start values.
void ComputeBoundingBox(const Vec3* points, int32_t count, Vec3 box[8]);
// The corners of the box [lo, hi] in boundingBox order.
void BoxCorners(const float lo[3], const float hi[3], Vec3 box[8]);

}  // namespace glozmu
