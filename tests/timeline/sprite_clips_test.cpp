// The timeline's sprite and move-list clips, run through the executor on a real GL context.
#include <gtest/gtest.h>

#include "core/random.h"
#include "image/material.h"
#include "layers2d/move_list.h"
#include "layers2d/sprite.h"
#include "support/gl_fixture.h"
#include "support/project_builders.h"
#include "timeline/executor.h"

namespace glozmu {
namespace {

class SpriteClipsTest : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetSprites();
    ResetMoveLists();
    ResetMaterials();
    ResetRandom();
  }
};

using testing::Number;
using testing::Text;

SequencerProject OneClip(const char* family, const char* command, std::vector<ClipParameter> params) {
  return testing::MakeProject(
      {testing::MakeTrack(0, 0, 1000, {testing::MakeClip(family, command, std::move(params))})}, 1000);
}

TEST_F(SpriteClipsTest, AnimateScalesAndMatchesBySubstring) {
  AddSpriteFromValues({"BIGFIRE", "M", "MODULATE", "1", "1"}, "");
  AddSpriteFromValues({"FIR", "M", "MODULATE", "1", "1"}, "");
  SequencerProject project = OneClip("SPRITE", "ANIMATE",
                                     {Text("NAME", "FIRE"), Number("X", 0.5f), Number("Y", 0.25f),
                                      Number("DX", 0.3f), Number("DY", 0.2f), Number("ROT", 0.5f)});
  TimelineExecutor(project, 5, 4, true, 0, 63);
  const Sprite& fire = gSprites.sprites[0];
  EXPECT_FLOAT_EQ(fire.position.items[0].value.x, 0.66665f);
  EXPECT_FLOAT_EQ(fire.position.items[0].value.z, 180.0f);
  EXPECT_FLOAT_EQ(fire.width, 0.3f);
  EXPECT_FLOAT_EQ(gSprites.sprites[1].width, 1.0f);
}

TEST_F(SpriteClipsTest, ExplodeOnlyWhenLocalTimeAdvanced) {
  AddSpriteFromValues({"GRID", "M", "MODULATE", "1", "1", "4", "4"}, "");
  SequencerProject project = OneClip("SPRITE", "EXPLODE",
                                     {Text("NAME", "GRID"), Number("STRENGTH", 0.01f), Number("X", 0.5f),
                                      Number("Y", 0.5f), Number("XYDAMP", 1), Number("ROTDAMP", 1)});
  TimelineExecutor(project, 7, 7, true, 0, 63);
  EXPECT_FALSE(gSprites.sprites[0].exploding);
  TimelineExecutor(project, 9, 7, true, 0, 63);
  EXPECT_TRUE(gSprites.sprites[0].exploding);
}

TEST_F(SpriteClipsTest, MoveListRenderWarpsAndUploads) {
  AddMoveListFromValues({"PLANE", "M", "16", "16"}, "");
  MoveList& plane = gMoveLists.lists[0];
  plane.texture = testing::MakeTexture(16, 16);
  plane.currentBuffer.assign(plane.currentBuffer.size(), 0xFFFFFFFFu);
  SequencerProject project = OneClip("MOVELIST", "RENDER", {Text("NAME", "PLANE"), Text("NAME2", "PLANE")});
  TimelineExecutor(project, 0, 0, true, 0, 63);
  const std::vector<uint8_t> texels = testing::ReadTexture(plane.texture, 16, 16);
  for (const uint8_t byte : texels) ASSERT_EQ(byte, 253);
  // An unknown second plane skips the warp but still uploads.
  SequencerProject other = OneClip("MOVELIST", "RENDER", {Text("NAME", "PLANE"), Text("NAME2", "NOPE")});
  TimelineExecutor(other, 0, 0, true, 0, 63);
  EXPECT_EQ(plane.currentBuffer[0], 0xFDFDFDFDu);
}

TEST_F(SpriteClipsTest, RefreshBuildsASliceOfTheTable) {
  AddMoveListFromValues({"PLANE", "M", "16", "16"}, "");
  SequencerProject project = OneClip("MOVELIST", "REFRESH", {Text("NAME", "PLANE"), Number("AMOUNT", 0.25f)});
  TimelineExecutor(project, 0, 0, true, 0, 63);
  EXPECT_EQ(gMoveLists.lists[0].progress, 64u);
}

}  // namespace
}  // namespace glozmu
