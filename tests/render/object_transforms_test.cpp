#include "render/object_transforms.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

#include "math/key_list.h"
#include "math/rotation_fixtures.h"
#include "support/gl_fixture.h"

namespace glozmu {
namespace {

using testing::AboutZ;
using testing::Track;

class TransformTest : public testing::GlTest {};

Mat4 ModelView() {
  Mat4 m;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.m);
  return m;
}

void AddKey(KeyList& list, int32_t frame, float x, float y, float z) {
  if (list.capacity == 0) CreateKeyList(list, 4);
  AppendKey(list, frame, 0, x, y, z);
}

// Grandparent moved to (1, 0, 0), parent scaled by 2, object at (0, 1, 0).
Scene ThreeGenerations() {
  Scene scene;
  for (const char* name : {"KID", "GRANDPA", "PA"}) {
    SceneObject o = NewMeshObject(name);
    scene.objects.push_back(o);
  }
  scene.objectCount = 3;
  scene.objects[0].parentName = "PA";
  scene.objects[2].parentName = "GRANDPA";
  AddKey(scene.objects[1].positionTrack, 0, 1, 0, 0);
  AddKey(scene.objects[2].scaleTrack, 0, 2, 2, 2);
  AddKey(scene.objects[0].positionTrack, 0, 0, 1, 0);
  return scene;
}

TEST_F(TransformTest, ForwardChainAppliesTheGrandparentFirst) {
  const Scene scene = ThreeGenerations();
  ApplyObjectHierarchy(scene, 0, 0, false, false);
  const Mat4 m = ModelView();
  EXPECT_FLOAT_EQ(m[12], 1);
  EXPECT_FLOAT_EQ(m[13], 2);
  EXPECT_FLOAT_EQ(m[14], 0);
}

TEST_F(TransformTest, InverseChainTimesForwardChainIsTheIdentity) {
  Scene scene = ThreeGenerations();
  for (int i = 0; i < 3; ++i) {
    RotationKeyList& track = scene.objects[size_t(i)].rotationTrack;
    track = Track({{0, 10.0 * i}, {20, 50.0 + 30 * i}});
    for (RotationKey& key : track.items) QuatFromAxisAngle(key.rotation, float(0.4 + i), 0.6f, 0.0f, 0.8f);
    QuatFromAxisAngle(track.items[1].rotation, float(1.2 + i), 0.0f, 0.6f, 0.8f);
  }
  SceneObject& kid = scene.objects[0];
  QuatToMatrix(kid.meshMatrix, AboutZ(30));
  Mat4InvertScaledRigid(kid.inverseMeshMatrix, kid.meshMatrix);
  kid.pivot = Vec3{0.5f, -2, 3};
  ApplyObjectHierarchy(scene, 0, 7, true, true);
  ApplyObjectHierarchy(scene, 0, 7, true, false);
  const Mat4 m = ModelView();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], (i % 5 == 0) ? 1 : 0, 1e-5) << i;
}

TEST_F(TransformTest, ParentNamesThatLoopStopAfterEveryObjectOnce) {
  Scene scene = ThreeGenerations();
  scene.objects[1].parentName = "KID";  // KID -> PA -> GRANDPA -> KID -> ...
  ApplyObjectHierarchy(scene, 0, 0, false, false);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

Scene CameraScene() {
  Scene scene;
  scene.cameras.resize(1);
  scene.cameraCount = 1;
  return scene;
}

TEST_F(TransformTest, CameraSkipsFramesWhereEyeMeetsTarget) {
  Scene scene = CameraScene();
  SceneCamera& cam = scene.cameras[0];
  // Linear keys on either side of frame 100 make the eye and the target coincide there only.
  AddKey(cam.positionTrack, 100, 0, 0, 5);
  AddKey(cam.positionTrack, 101, 1, 0, 5);
  AddKey(cam.targetTrack, 100, 0, 0, 5);
  AddKey(cam.targetTrack, 101, 1, 3, 5);
  AddKey(cam.rollTrack, 100, 10, 0, 0);
  AddKey(cam.rollTrack, 101, 20, 0, 0);
  ApplyCamera(scene, 100);
  EXPECT_FLOAT_EQ(cam.position.x, 1);
  EXPECT_FLOAT_EQ(cam.target.y, 3);
  EXPECT_FLOAT_EQ(cam.bank, 20);
}

TEST_F(TransformTest, CameraSearchSkipsAVerticalViewAndGivesUpAfterItsBound) {
  Scene scene = CameraScene();
  SceneCamera& cam = scene.cameras[0];
  AddKey(cam.positionTrack, 0, 0, 0, 5);
  AddKey(cam.targetTrack, 0, 0, 0, 0);  // straight down, whatever the frame
  ApplyCamera(scene, 3);
  EXPECT_FLOAT_EQ(cam.position.z, 5);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // Vertical at frame 0 only: frame 1 serves.
  cam.targetTrack = {};
  AddKey(cam.targetTrack, 0, 0, 0, 0);
  AddKey(cam.targetTrack, 1, 2, 0, 0);
  glLoadIdentity();
  ApplyCamera(scene, 0);
  EXPECT_FLOAT_EQ(cam.target.x, 2);
}

// A view within the vertical tolerance at every frame: after the search's bound the last frame is
// used with up made perpendicular to the view (towards +z), not the search's start (0, 0, -1),
// which would roll the picture half a turn.
TEST_F(TransformTest, CameraSearchGivesUpWithUpMadePerpendicular) {
  Scene scene = CameraScene();
  SceneCamera& cam = scene.cameras[0];
  AddKey(cam.positionTrack, 0, 0, 0, 5);
  AddKey(cam.targetTrack, 0, 0.5f, 0, 0);
  ApplyCamera(scene, 0);
  const Mat4 got = ModelView();
  Vec3 d{0.5f, 0, -5};
  Vec3Normalize(d);
  glLoadIdentity();
  gluLookAt(0, 0, 5, 0.5, 0, 0, -d.z, 0, d.x);  // d x (d x (0, 0, -1)), normalised
  const Mat4 want = ModelView();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}

TEST_F(TransformTest, ZScaleMinusOneMirrorsTheView) {
  Scene scene = CameraScene();
  SceneCamera& cam = scene.cameras[0];
  cam.position = Vec3{3, -4, 2};
  cam.target = Vec3{0, 1, 0};
  ApplyCamera(scene, 0);
  const Mat4 plain = ModelView();
  glLoadIdentity();
  cam.zScale = -1;
  ApplyCamera(scene, 0);
  const Mat4 mirrored = ModelView();
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(mirrored[i], (i % 4 == 2) ? -plain[i] : plain[i]) << i;
  // A camera index out of range leaves the identity.
  glLoadIdentity();
  scene.activeCamera = 1;
  ApplyCamera(scene, 0);
  EXPECT_FLOAT_EQ(ModelView()[12], 0);
  EXPECT_FLOAT_EQ(ModelView()[0], 1);
}

}  // namespace
}  // namespace glozmu
