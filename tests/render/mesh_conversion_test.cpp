// glozmu-mesh convert puts things where the source's scene graph does: a glTF scene written here
// (a static offset cube, a parent stretched along its z and turned a quarter about y with a child,
// an animated cube) is
// converted, loaded and drawn; each cube covers exactly the pixels its graph transform gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/render_fixture.h"
#include "render/scene_renderer.h"
#include "render/scene_view.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 2]));
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

template <typename T>
void Append(std::string& bytes, const std::vector<T>& values) {
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// A cube of side 1 around the node's origin, wound counter-clockwise seen from outside.
std::string CubeGltf() {
  std::vector<float> corners;
  for (int i = 0; i < 8; ++i)
    corners.insert(corners.end(), {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  // Sides as corner quads, each listed counter-clockwise from outside.
  const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  std::vector<uint16_t> indices;
  for (const auto& q : sides)
    indices.insert(indices.end(), {uint16_t(q[0]), uint16_t(q[1]), uint16_t(q[2]), uint16_t(q[0]),
                                   uint16_t(q[2]), uint16_t(q[3])});
  const std::vector<float> times = {0, 1}, moves = {0, 0, -2.5f, 2, 0, -2.5f};
  std::string buffer;
  Append(buffer, corners);   // 96 bytes
  Append(buffer, indices);   // 72
  Append(buffer, times);     // 8
  Append(buffer, moves);     // 24
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1, 3]}],
    "nodes": [{"name": "OFFSET", "mesh": 0, "translation": [2.5, 0, 1.5]},
              {"name": "PARENT", "mesh": 0, "translation": [-2, 0, 2],
               "rotation": [0, 0.70710678, 0, 0.70710678], "scale": [1, 1, 2], "children": [2]},
              {"name": "CHILD", "mesh": 0, "translation": [1.5, 0, 0]},
              {"name": "MOVER", "mesh": 0, "translation": [0, 0, -2.5]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
    "buffers": [{"byteLength": 200, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 96},
                    {"buffer": 0, "byteOffset": 96, "byteLength": 72},
                    {"buffer": 0, "byteOffset": 168, "byteLength": 8},
                    {"buffer": 0, "byteOffset": 176, "byteLength": 24}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 8, "type": "VEC3",
                   "min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5]},
                  {"bufferView": 1, "componentType": 5123, "count": 36, "type": "SCALAR"},
                  {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
                  {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"}],
    "animations": [{"channels": [{"sampler": 0, "target": {"node": 3, "path": "translation"}}],
                    "samplers": [{"input": 2, "output": 3, "interpolation": "LINEAR"}]}]})";
}

class MeshConversion : public testing::RenderTest {};

TEST_F(MeshConversion, CubesLandWhereTheSceneGraphPutsThem) {
  testing::TempDir dir;
  const std::string in = dir.Write("cubes.gltf", CubeGltf()).string();
  const std::string out = (dir.path() / "cubes.3ds").string();
  ASSERT_EQ(testing::RunCommand(std::string(GLOZMU_BINARY_DIR) + "/glozmu-mesh convert " + in + " " + out), 0);
  struct Box {
    float x, z, halfX, halfZ;  // centre and half extents seen from the camera, from the scene graph
  };
  // The parent's stretch along its z lies along world x after the quarter turn, and the child
  // inherits it; the child one and a half along the parent's x, which the turn sends down.
  const Box offset{2.5f, 1.5f, 0.5f, 0.5f}, parent{-2, 2, 1, 0.5f}, child{-2, 0.5f, 1, 0.5f};
  const struct {
    int32_t frame;
    std::vector<Box> boxes;
    std::vector<std::pair<float, float>> empty;  // where nothing may be
  } cases[] = {
      {0, {offset, parent, child, {0, -2.5f, 0.5f, 0.5f}}, {{0, 0}, {-2, 3.5f}, {2, -2.5f}}},
      {60, {offset, parent, child, {2, -2.5f, 0.5f, 0.5f}}, {{0, 0}, {0, -2.5f}}},
  };
  for (const auto& c : cases) {
    Scene scene = testing::ReadScene(testing::ReadFileBytes(out));
    for (int32_t i = 0; i < scene.objectCount; ++i) {
      scene.objects[size_t(i)].texture = int32_t(Solid(255, 255, 255));
      scene.objects[size_t(i)].textureEnvMode = kEnvReplace;
    }
    scene.lightingEnabled = 0;
    testing::AddViewCamera(scene);
    testing::SetViewMatrices();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene(scene, c.frame, c.frame);
    // Each side of a cube within a pixel and a half: lit just inside, dark just outside.
    const float pixel = 1.5f / testing::kPixelsPerUnit;
    for (const Box& b : c.boxes) {
      const float inX = b.halfX - pixel, inZ = b.halfZ - pixel, outX = b.halfX + pixel, outZ = b.halfZ + pixel;
      for (const auto& [dx, dz] : {std::pair{inX, inZ}, {-inX, inZ}, {inX, -inZ}, {-inX, -inZ}})
        EXPECT_EQ(testing::RedAt(testing::WindowX(b.x + dx), testing::WindowY(b.z + dz)), 255)
            << "frame " << c.frame << " box at " << b.x << "," << b.z;
      for (const auto& [dx, dz] : {std::pair{outX, 0.0f}, {-outX, 0.0f}, {0.0f, outZ}, {0.0f, -outZ}})
        EXPECT_EQ(testing::RedAt(testing::WindowX(b.x + dx), testing::WindowY(b.z + dz)), 0)
            << "frame " << c.frame << " beside the box at " << b.x << "," << b.z;
    }
    for (const auto& [x, z] : c.empty)
      EXPECT_EQ(testing::RedAt(testing::WindowX(x), testing::WindowY(z)), 0) << "frame " << c.frame << " at " << x << "," << z;
  }
}

}  // namespace
}  // namespace glozmu
