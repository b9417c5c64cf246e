// The timeline's sprite and move-list clips, run through the executor on a real GL context.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/random.h"
#include "image/material.h"
#include "layers2d/move_list.h"
#include "layers2d/move_table.h"
#include "layers2d/sprite.h"
#include "layers2d/warp.h"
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

// The blend amount uses the timeline's ten-digit pi: at local frame 3394 with SPEED 0.01 it is
// R(16383.5 (1 + sin(pi x 33.94))) = 13313 (a pi of 3.141592654 gives 13314).
TEST_F(SpriteClipsTest, MoveListRenderBlendsWithTheTimelinePi) {
  AddMoveListFromValues({"PLANE", "M", "16", "16"}, "");
  MoveList& plane = gMoveLists.lists[0];
  plane.texture = testing::MakeTexture(16, 16);
  // Tables far apart, so that one step of the amount moves many fetches.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> position(0, 15 * 128 - 1);
  for (MoveTable* table : {&plane.tableA, &plane.tableB})
    for (MoveEntry& e : *table) e = MoveEntry{int16_t(position(random)), int16_t(position(random))};
  for (uint32_t& pixel : plane.currentBuffer) pixel = random();
  const MoveList before = plane;
  const auto warped = [&](int32_t t) {
    std::vector<uint32_t> out(before.currentBuffer.size());
    WarpPixelsScalar(before.currentBuffer.data(), out.data(), before.tableA.data(), before.tableB.data(), 16,
                     256, t);
    return out;
  };
  ASSERT_NE(warped(13313), warped(13314));
  SequencerProject project = testing::MakeProject(
      {testing::MakeTrack(
          0, 0, 4000,
          {testing::MakeClip("MOVELIST", "RENDER",
                             {Text("NAME", "PLANE"), Text("NAME2", "PLANE"), Number("SPEED", 0.01f)})})},
      4000);
  TimelineExecutor(project, 3394, 3393, true, 0, 63);
  EXPECT_EQ(plane.currentBuffer, warped(13313));
}

// NAME2 is carried from clip to clip like NAME: the second clip warps with the plane's own second
// table again (two passes of white give 251, one gives 253).
TEST_F(SpriteClipsTest, MoveListRenderCarriesTheSecondNameOver) {
  AddMoveListFromValues({"PLANE", "M", "16", "16"}, "");
  MoveList& plane = gMoveLists.lists[0];
  plane.texture = testing::MakeTexture(16, 16);
  plane.currentBuffer.assign(plane.currentBuffer.size(), 0xFFFFFFFFu);
  SequencerProject project = testing::MakeProject(
      {testing::MakeTrack(
          0, 0, 1000,
          {testing::MakeClip("MOVELIST", "RENDER", {Text("NAME", "PLANE"), Text("NAME2", "PLANE")}),
           testing::MakeClip("MOVELIST", "RENDER", {Text("NAME", "PLANE")})})},
      1000);
  TimelineExecutor(project, 0, 0, true, 0, 63);
  EXPECT_EQ(plane.currentBuffer[0], 0xFBFBFBFBu);
}

// The count R(w x h x AMOUNT) is unsigned: a negative one wraps to "the rest of the table". A
// table is under way (10 entries) in every case.
TEST_F(SpriteClipsTest, RefreshBuildsASliceOrWithANegativeAmountTheRestOfTheTable) {
  struct Case {
    float amount;
    uint32_t progress;
    bool exchanged;
  };
  for (const Case& c : {Case{0.25f, 74, false}, Case{-0.25f, 0, true}, Case{-0.001f, 10, false}}) {
    ResetMoveLists();
    AddMoveListFromValues({"PLANE", "M", "16", "16"}, "");
    MoveList& plane = gMoveLists.lists[0];
    ComputeMoveTable(plane, 10, 1.0f, 0.5f, false);
    const MoveTable before = plane.tableA;
    SequencerProject project =
        OneClip("MOVELIST", "REFRESH", {Text("NAME", "PLANE"), Number("AMOUNT", c.amount)});
    TimelineExecutor(project, 0, 0, true, 0, 63);
    EXPECT_EQ(plane.progress, c.progress) << c.amount;
    const bool same = std::memcmp(plane.tableA.data(), before.data(), before.size() * sizeof(MoveEntry)) == 0;
    EXPECT_EQ(!same, c.exchanged) << c.amount;
  }
}

}  // namespace
}  // namespace glozmu
