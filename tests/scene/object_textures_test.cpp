// OBJS keys that make or rescale textures: TOON's ramp and the screen-sized texture coordinates
// of a four-value TEXTUREMAP.
#include <gtest/gtest.h>

#include <string>

#include "gl/display_state.h"
#include "gl/window_size.h"
#include "image/material.h"
#include "mesh/scene_table.h"
#include "mesh/scene_fixtures.h"
#include "scene_gl_fixture.h"

namespace glozmu {
namespace {

class ObjectTextures : public testing::SceneGlTest {
 protected:
  void SetUp() override {
    SceneGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mesh::MeshFile file;
    file.objects.push_back(testing::Cube24("Box"));
    bytes = mesh::Write3ds(file);
    dir.Write("box.3ds", bytes);
  }
  const SceneObject& LoadBox(const std::string& objectLines) {
    Load("[3DS]\r\nSCENENAME = BOX.3DS\r\n[OBJS]\r\nCURRENTOBJ = BOX\r\n" + objectLines);
    return gSceneTable.scenes.at(0).objects.at(0);
  }
  std::string bytes;
};

TEST_F(ObjectTextures, ToonMakesARampAndSwitchesTheOtherMapsOff) {
  AddMaterial({"BUMP", false, 3});
  const SceneObject& o = LoadBox("BUMPMAP = BUMP, BUMP\r\nTOON = 1, 0.5, 0.25, ONE, ONEM\r\n");
  EXPECT_EQ(o.toon, 1);
  EXPECT_EQ(o.textureMap, 0);
  EXPECT_EQ(o.bumpMap, 0);
  EXPECT_TRUE(glIsTexture(GLuint(o.toonTexture)));
  EXPECT_EQ(o.toonTextureEnvMode, kEnvModulate);
  EXPECT_EQ(o.toonBlendSource, kBlendOne);
  EXPECT_EQ(o.toonBlendDest, kBlendSrcColor);  // ONEM is no destination factor of the ramp
  for (const TexCoord& t : o.texCoords) ASSERT_EQ(t.v, 0.0f);
  EXPECT_EQ(o.tangents.size(), 0u);  // no longer bump-mapped when the scene is finished

  ResetTables();
  AddMaterial({"BUMP", false, 3});
  const SceneObject& later = LoadBox("TOON = 1, 0.5, 0.25\r\nTEXTUREMAP = BUMP\r\n");  // the last line wins
  EXPECT_EQ(later.toon, 0);
  EXPECT_EQ(later.textureMap, 1);
  EXPECT_EQ(later.texture, 3);
}

TEST_F(ObjectTextures, FourValueTexturemapScalesToTheScreenTexture) {
  ASSERT_EQ(CurrentWindowWidth(), testing::kGlWidth);
  ASSERT_EQ(CurrentWindowHeight(), testing::kGlHeight);
  // The 256 x 256 window in a texture of tw x th: full screen rounds each side up to a power of two
  // (from 256 across, 128 down) within the largest texture; a window uses the largest texture.
  struct Case {
    bool windowed;
    int32_t maxTextureSize;
    double uFactor, vFactor;  // with the script's scales 2 and 0.5
  } cases[] = {
      {false, 2048, 2 * 256 / 256.0, 0.5 * 256 / 256.0},
      {false, 128, 2 * 256 / 128.0, 0.5 * 256 / 128.0},
      {true, 1024, 2 * 256 / 1024.0, 0.5 * 256 / 1024.0},
  };
  const Scene original = testing::ReadScene(bytes);
  for (const Case& c : cases) {
    ResetTables();
    gDisplay.windowed = c.windowed;
    gDisplay.caps.maxTextureSize = c.maxTextureSize;
    AddMaterial({"SCREEN", true, 9});
    const SceneObject& o = LoadBox("TEXTUREMAP = SCREEN, REPLACE, 2, 0.5\r\n");
    EXPECT_EQ(o.texture, 9);
    EXPECT_EQ(o.blended, 1);
    EXPECT_EQ(o.textureEnvMode, kEnvReplace);
    const std::vector<TexCoord>& before = original.objects[0].texCoords;
    ASSERT_EQ(o.texCoords.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(o.texCoords[i].u, float(before[i].u * c.uFactor)) << c.maxTextureSize << " " << i;
      ASSERT_EQ(o.texCoords[i].v, float(before[i].v * c.vFactor)) << c.maxTextureSize << " " << i;
    }
  }
}

}  // namespace
}  // namespace glozmu
