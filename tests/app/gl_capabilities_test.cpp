/*
 * Runs the capability check in a real GL context while pretending that chosen extensions are
 * absent, then reads what it decided. Results arrive two ways: flags, filters and entry points in
 * the shared gDisplay.caps, and warnings on stderr, which the fixture captures. Settings are an
 * input, so a test changes gSettings before it runs the check, and a changed setting shows only
 * after another run.
 */
#include "app/gl_capabilities.h"

#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "gl/display_state.h"
#include "support/gl_fixture.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

class GlCapabilitiesTest : public testing::GlTest {
 protected:
  // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
  // tested here before going on. The message mode sends warnings to stderr, where Check can
  // capture them.
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gMessageBoxes.mode = MessageMode::kStderrNo;
    ResetSettings();
    ResetDisplayState();
  }
  // Runs the check with the named extensions hidden; returns what it printed.
  std::string Check(const char* hidden) {
    ::testing::internal::CaptureStderr();
    // Several names are passed as one comma-separated string.
    CheckGlCapabilities(hidden);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(GlCapabilitiesTest, EachFallbackFollowsTheExtensionsThatAreLeft) {
  // Mesa offers all of these; hiding the names of one capability must turn exactly it off.
  Check("");
  // The starting point must have all seven flags set, or the count of six below would fail for
  // reasons unrelated to the hidden names.
  ASSERT_TRUE(gDisplay.caps.hardwareAccelerated);
  ASSERT_TRUE(gDisplay.caps.lockArraysSupported && gDisplay.caps.multitextureSupported &&
              gDisplay.caps.envCombineSupported && gDisplay.caps.envAddSupported &&
              gDisplay.caps.separateSpecularSupported && gDisplay.caps.edgeClampSupported &&
              gDisplay.caps.dot3Supported)
      << "this Mesa lacks an extension the test expects";
  EXPECT_NE(gDisplay.caps.lockArrays, nullptr);
  EXPECT_NE(gDisplay.caps.activeTexture, nullptr);

  const struct {
    const char* hidden;
    // A pointer to member lets each row name the flag it expects to lose.
    bool GlCaps::*flag;
  } cases[] = {
      {"GL_EXT_compiled_vertex_array", &GlCaps::lockArraysSupported},
      {"GL_ARB_multitexture", &GlCaps::multitextureSupported},
      {"GL_EXT_texture_env_combine,GL_ARB_texture_env_combine", &GlCaps::envCombineSupported},
      {"GL_EXT_texture_env_add,GL_ARB_texture_env_add", &GlCaps::envAddSupported},
      {"GL_EXT_separate_specular_color", &GlCaps::separateSpecularSupported},
      {"GL_EXT_texture_edge_clamp,GL_SGI_texture_edge_clamp,GL_SGIS_texture_edge_clamp",
       &GlCaps::edgeClampSupported},
      {"GL_EXT_texture_env_dot3,GL_ARB_texture_env_dot3", &GlCaps::dot3Supported},
  };
  for (const auto& c : cases) {
    // Losing one of these extensions is silent; no warning is printed.
    EXPECT_EQ(Check(c.hidden), "");
    EXPECT_FALSE(gDisplay.caps.*c.flag) << c.hidden;
    int others = 0;
    // Seven rows less the hidden one leaves 6; a row that also switched off a neighbour would give
    // 5.
    for (const auto& other : cases) others += gDisplay.caps.*other.flag ? 1 : 0;
    EXPECT_EQ(others, 6) << c.hidden;
  }
  // One name of a pair is enough; a missing entry point leaves its address null.
  Check("GL_EXT_texture_env_combine");
  EXPECT_TRUE(gDisplay.caps.envCombineSupported);
  Check("GL_ARB_multitexture");
  // The state is not reset between runs, so the check itself has to leave these null.
  EXPECT_EQ(gDisplay.caps.activeTexture, nullptr);
  EXPECT_EQ(gDisplay.caps.clientActiveTexture, nullptr);
}

TEST_F(GlCapabilitiesTest, CompressionNeedsTheChoiceAndTheExtension) {
  const struct {
    int chosen;
    const char* hidden;
    bool enabled;
    bool warned;
  } cases[] = {
      {1, "", true, false},
      {0, "", false, false},
      {1, "GL_ARB_texture_compression", false, true},
      {0, "GL_ARB_texture_compression", false, false},
  };
  // Only the third row warns: compression was chosen but cannot be had. Not choosing it is silent
  // either way.
  for (const auto& c : cases) {
    gSettings.textureCompression = c.chosen;
    const std::string printed = Check(c.hidden);
    EXPECT_EQ(gDisplay.caps.compressionEnabled, c.enabled) << c.chosen << c.hidden;
    EXPECT_EQ(printed,
              c.warned
                  ? "Warning: Texture Compression is not supported by your video card.\nPlease disable it "
                    "in the Settings Screen.\n"
                  : "");
  }
}

TEST_F(GlCapabilitiesTest, FiltersAndTextureSize) {
  gSettings.trilinearFilter = 1;
  Check("");
  // The trilinear choice blends between two mipmap levels; without it the nearest level is used.
  EXPECT_EQ(gDisplay.caps.mipmapFilter, GLenum(GL_LINEAR_MIPMAP_LINEAR));
  EXPECT_EQ(gDisplay.caps.plainFilter, GLenum(GL_LINEAR));
  gSettings.trilinearFilter = 0;
  Check("");
  EXPECT_EQ(gDisplay.caps.mipmapFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
  GLint driverMax = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverMax);
  // A driver maximum of 16384 is cut to 2048, while one of 1024 would stay.
  EXPECT_EQ(gDisplay.caps.maxTextureSize, std::min<GLint>(driverMax, 2048));

  EXPECT_TRUE(IsUnacceleratedVendor("Microsoft Corporation"));
  EXPECT_FALSE(IsUnacceleratedVendor("Mesa"));
  // The software case drops both filters to GL_NEAREST, which uses no mipmaps.
  const TextureFilters software = ChooseTextureFilters(false, true);
  EXPECT_EQ(software.mipmap, GLenum(GL_NEAREST));
  EXPECT_EQ(software.plain, GLenum(GL_NEAREST));
}

}  // namespace
}  // namespace glozmu
