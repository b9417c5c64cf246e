// OBJS keys that make or rescale textures: TOON's ramp and the screen-sized texture coordinates
// of a four-value TEXTUREMAP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/display_state.h"
#include "gl/window_size.h"
#include "hwl/hwl_encoder.h"
#include "hwl/hwl_image.h"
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

// BUMPMAP's third value: a colour image with red and blue exchanged, a grey image as the same grey
// in all three colours, a missing one black; 4 bytes a pixel over the whole picture either way.
TEST_F(ObjectTextures, BumpImagesOfEveryKindFillTheirPixels) {
  const int32_t w = 16, h = 16;
  std::vector<uint8_t> grey(size_t(w * h)), rgb(size_t(w * h * 3));
  for (size_t i = 0; i < grey.size(); ++i) {
    grey[i] = uint8_t(i);
    rgb[3 * i] = uint8_t(i), rgb[3 * i + 1] = uint8_t(255 - i), rgb[3 * i + 2] = uint8_t(i / 2);
  }
  for (bool colour : {false, true}) {
    std::string error;
    const std::vector<uint8_t> file =
        EncodeHwlImage(colour ? rgb.data() : grey.data(), w, h, colour, HwlEncodeOptions{}, &error);
    ASSERT_FALSE(file.empty()) << error;
    dir.Write(colour ? "rgb.hwl" : "grey.hwl", std::string(file.begin(), file.end()));
  }
  const struct {
    const char* file;
    bool colour, missing;
  } cases[] = {{"GREY.HWL", false, false}, {"RGB.HWL", true, false}, {"NONE.HWL", false, true}};
  for (const auto& c : cases) {
    ResetSceneTable();
    const SceneObject& o = LoadBox(std::string("BUMPMAP = BUMP, BUMP, ") + c.file + "\r\n");
    const HwlImage decoded = DecodeHwlImage(c.file);
    const size_t pixels = size_t(o.bumpImageWidth) * size_t(o.bumpImageHeight);
    EXPECT_EQ(pixels, c.missing ? 0u : size_t(w * h)) << c.file;
    ASSERT_EQ(o.bumpImage.size(), pixels * 4) << c.file;
    for (size_t i = 0; i < pixels; ++i) {
      const uint8_t* p = &o.bumpImage[4 * i];
      const uint8_t* d = &decoded.pixels[c.colour ? 4 * i : i];
      const uint8_t want[3] = {c.colour ? d[2] : d[0], d[c.colour ? 1 : 0], c.colour ? d[0] : d[0]};
      ASSERT_EQ(p[0], want[0]) << c.file << " pixel " << i;
      ASSERT_EQ(p[1], want[1]) << c.file << " pixel " << i;
      ASSERT_EQ(p[2], want[2]) << c.file << " pixel " << i;
    }
  }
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
