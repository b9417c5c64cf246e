// Drawing tests of the renderer: a real GL context set up as the player's start-up leaves it
// (client arrays on, 2D texturing, depth test less-or-equal, back faces culled, the show's
// perspective), the capabilities the driver offers minus the hidden ones, and scenes of cubes
// written as 3DS files by the mesh tool's writer and read back by the loader.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl/display_state.h"
#include "gl/gl_probe.h"
#include "image/material.h"
#include "math/key_list.h"
#include "mesh/scene_fixtures.h"
#include "mesh/scene_table.h"
#include "mesh/terrain_table.h"
#include "render/draw_counters.h"
#include "render/engine_globals.h"
#include "support/gl_fixture.h"

namespace glozmu::testing {

class RenderTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetDisplayState();
    ResetDrawCounters();
    ResetEngineGlobals();
    ResetSceneTable();
    ResetTerrainTable();
    ResetMaterials();
    UseExtensions("");
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45, 1.3333, 1, 50);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_ONE, GL_ZERO);
  }
  // Capabilities as the driver offers them with these extensions hidden (comma-separated), with
  // the launcher's defaults (no compression, bilinear filters).
  static void UseExtensions(const char* hidden) {
    GlCaps caps;
    ProbeGlCaps(caps, hidden);
    gDisplay.caps = caps;
  }

  // A one-texel texture of that colour.
  static GLuint Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return MakeTexture(1, 1, {r, g, b, a});
  }
};

// Cubes of side 2 named as given, each placed by a one-key position track, with the loader's
// normals and boxes and the scene build's box culling.
inline Scene CubeScene(const std::vector<std::pair<std::string, Vec3>>& cubes) {
  mesh::MeshFile file;
  for (const auto& [name, at] : cubes) file.objects.push_back(Cube24(name));
  Scene scene = ReadScene(mesh::Write3ds(file));
  for (size_t i = 0; i < cubes.size() && i < scene.objects.size(); ++i) {
    SceneObject& o = scene.objects[i];
    o.boxCulling = 1;
    CreateKeyList(o.positionTrack, 1);
    AppendKey(o.positionTrack, 0, 0, cubes[i].second.x, cubes[i].second.y, cubes[i].second.z);
  }
  scene.lightingEnabled = 0;
  return scene;
}

// Window position of a scene point under the identity view and the fixture's perspective.
inline void Project(const Vec3& p, double& x, double& y) {
  GLdouble modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, projection[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double z = 0;
  gluProject(p.x, p.y, p.z, modelView, projection, viewport, &x, &y, &z);
}

struct Rgba {
  int r, g, b, a;
};

inline Rgba PixelAt(int x, int y) {
  const std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
  return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult ColourNear(const Rgba& got, int r, int g, int b, int tolerance = 3) {
  if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance &&
      std::abs(got.b - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << got.r << "," << got.g << "," << got.b << " want " << r << "," << g << "," << b;
}

}  // namespace glozmu::testing
