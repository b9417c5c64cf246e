/*
 * Checks how objects are prepared and drawn. The morphing and toon tests work on plain objects and
 * compare vertices and mapping coordinates, with no drawing. The others load a cube scene, draw
 * one object through the fixture class's helper, then read back pixels, draw counters and GL
 * state. State matters as much as colour here: whatever a draw leaves switched on would leak into
 * the next one, so the tests also check that lighting, line, blending and texture unit settings
 * are back.
 */
#include "render/object_drawing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>

#include "image/texture.h"
#include "render/render_fixture.h"

namespace glozmu {
namespace {

using testing::ColourNear;
using testing::PixelAt;

// Three morph targets of one vertex: (0, 0, 0), (10, 0, 0), (10, 20, 0).
SceneObject Morphing() {
  SceneObject o = NewMeshObject("MORPH");
  o.vertices = {{0, 0, 0}};
  o.vertexCount = 1;
  o.vertexFrames[0] = {{0, 0, 0}};
  o.vertexFrames[1] = {{10, 0, 0}};
  o.vertexFrames[2] = {{10, 20, 0}};
  o.vertexFrameCount = 3;
  // Frames from one target to the next: the three targets fall on frames 0, 10 and 20, and the
  // loop closes at 30.
  o.morphParameter = 10;
  return o;
}

// Frame 25 is halfway from the last target back to the first, (10, 20) to (0, 0), hence (5, 10);
// frame 35 is 5 frames into the second round, hence (5, 0).
TEST(AnimateVertexFrames, TargetsOnTheirFramesHalfwayBetweenAndLoopingBack) {
  const struct {
    int32_t frame;
    Vec3 want;
  } cases[] = {{0, {0, 0, 0}},  {10, {10, 0, 0}}, {20, {10, 20, 0}}, {25, {5, 10, 0}},
               {30, {0, 0, 0}}, {35, {5, 0, 0}},  {15, {10, 10, 0}}};
  for (const auto& c : cases) {
    SceneObject o = Morphing();
    AnimateVertexFrames(o, c.frame);
    EXPECT_FLOAT_EQ(o.vertices[0].x, c.want.x) << c.frame;
    EXPECT_FLOAT_EQ(o.vertices[0].y, c.want.y) << c.frame;
  }
  // At frame 10 a visible object would have x = 10; a hidden one keeps its vertices.
  SceneObject hidden = Morphing();
  hidden.visible = 0;
  AnimateVertexFrames(hidden, 10);
  EXPECT_FLOAT_EQ(hidden.vertices[0].x, 0);
}

TEST(PrepareToon, SumsTheDiffuseTermsOfEveryLightFacingTheVertex) {
  SceneObject o = NewMeshObject("TOON");
  o.toon = 1;
  // Normals (1, 0, 0), (0, 1, 0) and (-1, 0, 0) at the origin.
  o.vertices = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  // The second normal leans between the lights and gets 0.6 + 0.8 = 1.4, so the sum is not capped
  // at 1. The third faces away from the first light, and its -1 counts as 0.
  o.normals = {{1, 0, 0}, {0.6f, 0.8f, 0}, {-1, 0, 0}};
  // The u of 9 is a marker that has to be overwritten; v has to survive.
  o.texCoords = {{9, 0.5f}, {9, 0.5f}, {9, 0.5f}};
  o.vertexCount = 3;
  const Vec3 lights[2] = {{5, 0, 0}, {0, 5, 0}};
  PrepareToon(o, 2, lights);
  EXPECT_FLOAT_EQ(o.texCoords[0].u, 1);
  EXPECT_FLOAT_EQ(o.texCoords[1].u, 1.4f);
  EXPECT_FLOAT_EQ(o.texCoords[2].u, 0);
  EXPECT_FLOAT_EQ(o.texCoords[1].v, 0.5f);
}

class DrawObjectTest : public testing::RenderTest {
 protected:
  // Draws the scene's object i at its track position.
  void Draw(Scene& scene, size_t i, const Vec3* lights = nullptr) {
    // Takes the first key whatever the frame, so the object's track needs at least one.
    const Vec3& at = scene.objects[i].positionTrack.items[0].value;
    glPushMatrix();
    glTranslatef(at.x, at.y, at.z);
    DrawObject(scene.objects[i], scene, 0, lights);
    glPopMatrix();
  }
};

// The cube reaches one unit each way from its centre. At x = -6.3 its right side is at -5.3:
// outside the view at the front (z = -9, about 5 units wide) but inside at the back (z = -11,
// about 6), so it has to be drawn.
TEST_F(DrawObjectTest, ObjectsEntirelyOutsideOneSideAreNotDrawn) {
  // At z = -10 the view is about 5.5 units wide on either side of the centre.
  const struct {
    const char* name;
    Vec3 at;
    uint8_t boxCulling;
    bool drawn;
  } cases[] = {
      {"centre", {0, 0, -10}, 1, true},
      {"far left", {-50, 0, -10}, 1, false},
      {"far above", {0, 40, -10}, 1, false},
      {"beyond the far plane", {0, 0, -80}, 1, false},
      {"one corner inside on the left", {-6.3f, 0, -10}, 1, true},
      {"far left without box culling", {-50, 0, -10}, 0, true},
  };
  for (const auto& c : cases) {
    Scene scene = testing::CubeScene({{"CUBE", c.at}});
    SceneObject& cube = scene.objects[0];
    cube.boxCulling = c.boxCulling;
    cube.texture = int32_t(Solid(255, 255, 255));
    // A marker value: with box culling off, the draw has to leave the depth factor alone.
    cube.depthFactor = 0.123f;
    ResetDrawCounters();
    Draw(scene, 0);
    EXPECT_EQ(cube.visible, c.drawn ? 1 : 0) << c.name;
    EXPECT_EQ(gDrawCounters.objectCounter, c.drawn ? 1 : 0) << c.name;
    EXPECT_EQ(gDrawCounters.polygonCounter, c.drawn ? 12 : 0) << c.name;
    if (!c.boxCulling) {
      EXPECT_EQ(cube.depthFactor, 0.123f) << c.name;
    }
  }
  // The centre cube's depth factor: 1 - 0.75 x (product of its corners' depths), all below 1.
  Scene scene = testing::CubeScene({{"CUBE", {0, 0, -10}}});
  Draw(scene, 0);
  // A product of depths between 0 and 1 puts the factor between 1 - 0.75 = 0.25 and 1.
  EXPECT_GT(scene.objects[0].depthFactor, 0.25f);
  EXPECT_LT(scene.objects[0].depthFactor, 1.0f);
  EXPECT_TRUE(ColourNear(PixelAt(128, 128), 255, 255, 255));
}

TEST_F(DrawObjectTest, ReplacedTexturesAreDrawnUnlit) {
  // One light with black diffuse and no ambient anywhere: lit objects come out black.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const float black[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  const struct {
    // Modulating multiplies the red texture by the black lighting, 255 x 0 = 0; replacing shows
    // the texture's own 255.
    int32_t mode;
    int red;
  } cases[] = {{kEnvReplace, 255}, {kEnvModulate, 0}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene scene = testing::CubeScene({{"CUBE", {0, 0, -10}}});
    scene.objects[0].texture = int32_t(Solid(255, 0, 0));
    scene.objects[0].textureEnvMode = c.mode;
    Draw(scene, 0);
    EXPECT_TRUE(ColourNear(PixelAt(128, 128), c.red, 0, 0)) << c.mode;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting is put back";
  }
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
}

TEST_F(DrawObjectTest, SilhouettesOutlineTheObjectAndPutTheLineStateBack) {
  // Grey background, so that the dark outline and the white cube both stand out from it.
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Scene scene = testing::CubeScene({{"CUBE", {0, 0, -10}}});
  SceneObject& cube = scene.objects[0];
  cube.texture = int32_t(Solid(255, 255, 255));
  cube.textureEnvMode = kEnvReplace;
  cube.silhouetteWidth = 3;
  cube.silhouetteSmooth = 1;
  // Empties the check for earlier errors, so that the one at the end speaks for this draw.
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  Draw(scene, 0);
  // The front face's right edge projects to about x = 128 + 28.4; the outline straddles it.
  double edge = 0, y = 0;
  testing::Project(Vec3{1, 0, -9}, edge, y);
  const int outside = int(edge) + 1;
  EXPECT_LT(PixelAt(outside, 128).r, 90) << "outline at " << outside;
  EXPECT_TRUE(ColourNear(PixelAt(outside + 6, 128), 128, 128, 128));
  EXPECT_TRUE(ColourNear(PixelAt(128, 128), 255, 255, 255));
  float width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1.0f);
  // The polygon mode query returns two values, front and back, so it needs an array.
  GLint cull = 0, modes[2] = {0, 0};
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(cull, GL_BACK);
  EXPECT_EQ(modes[1], GL_FILL);
  EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glClearColor(0, 0, 0, 1);
}

// Unit 0 active on both sides, no generation, unit 1 off.
void ExpectUnitsAtRest(const std::string& where) {
  GLint active = 0, client = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
  EXPECT_EQ(active, GL_TEXTURE0_ARB) << where;
  EXPECT_EQ(client, GL_TEXTURE0_ARB) << where;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << where;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << where;
  // Texturing and the coordinate array are kept per unit, the first selected by the active texture
  // and the second by the client one, so both selectors move to unit 1 for the query and then
  // return to 0.
  glActiveTexture(GL_TEXTURE1_ARB);
  glClientActiveTexture(GL_TEXTURE1_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << where;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << where;
  glActiveTexture(GL_TEXTURE0_ARB);
  glClientActiveTexture(GL_TEXTURE0_ARB);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << where;
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << where;
}

// Draws five materials under each of seven sets of hidden extensions. The expected colours do not
// depend on the set, so every fallback has to give the same picture as the extension it stands in
// for.
TEST_F(DrawObjectTest, EveryMaterialPathDrawsWithAndWithoutTheExtensions) {
  const char* hiddenSets[] = {
      "",
      "GL_ARB_multitexture",
      "GL_EXT_texture_env_combine,GL_ARB_texture_env_combine",
      "GL_EXT_texture_env_add,GL_ARB_texture_env_add",
      "GL_EXT_texture_env_combine,GL_ARB_texture_env_combine,GL_EXT_texture_env_add,GL_ARB_texture_env_add",
      "GL_ARB_texture_cube_map,GL_EXT_texture_cube_map",
      "GL_EXT_compiled_vertex_array",
  };
  // Red base, green environment (replacing, opaque), a half-transparent blue gloss map.
  const GLuint red = Solid(255, 0, 0), green = Solid(0, 255, 0), blue = Solid(0, 0, 255, 128);
  const GLuint ramp = CreateToonRampTexture(1, 1, 0);
  const struct {
    const char* name;
    std::function<void(SceneObject&)> material;
    int r, g, b;
  } materials[] = {
      {"texture", [](SceneObject&) {}, 255, 0, 0},
      {"texture and environment",  // the environment is added to the base
       [](SceneObject& o) { o.envMap = 1; }, 255, 255, 0},
      {"environment alone",
       [](SceneObject& o) {
         o.textureMap = 0;
         o.envMap = 1;
       },
       0, 255, 0},
      {"environment under a gloss map",
       [](SceneObject& o) {
         o.textureMap = 0;
         o.envMap = 1;
         o.glossMap = 1;
       },
       -1, -1, -1},
      {"toon",  // the loader's smoothed corner normals put the centre in the ramp's 230 band
       [](SceneObject& o) {
         o.textureMap = 0;
         o.toon = 1;
       },
       230, 230, 0},
  };
  // The light is straight in front of the cube; the remaining entries are zero and lightCount
  // keeps them out of use.
  const Vec3 lights[kMaxSceneLights] = {{0, 0, 100}};
  for (const char* hidden : hiddenSets) {
    UseExtensions(hidden);
    for (const auto& m : materials) {
      const std::string where = std::string(m.name) + " hiding [" + hidden + "]";
      // Depth is cleared along with colour, so the centre pixel comes from this material alone.
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      Scene scene = testing::CubeScene({{"CUBE", {0, 0, -10}}});
      scene.lightCount = 1;
      SceneObject& cube = scene.objects[0];
      cube.texture = int32_t(red);
      cube.envTexture = int32_t(green);
      cube.envTextureEnvMode = kEnvReplace;
      cube.glossTexture = int32_t(blue);
      cube.glossTextureEnvMode = kEnvModulate;
      cube.toonTexture = int32_t(ramp);
      cube.toonTextureEnvMode = kEnvModulate;
      // Runs after all the textures are assigned, so a material only has to switch its maps on or
      // off.
      m.material(cube);
      Draw(scene, 0, lights);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << where;
      const testing::Rgba centre = PixelAt(128, 128);
      // A red of -1 marks the gloss case, whose exact mix is left open: green and blue together
      // only have to exceed 100.
      if (m.r >= 0) {
        EXPECT_TRUE(ColourNear(centre, m.r, m.g, m.b, 8)) << where;
      } else {
        EXPECT_GT(centre.g + centre.b, 100) << where;
      }
      EXPECT_EQ(gDrawCounters.objectCounter, 1) << where;
      // The counter adds up over draws, and the next round expects exactly 1 again.
      ResetDrawCounters();
      ExpectUnitsAtRest(where);
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << where;
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D)) << where;
      // glClear obeys the depth mask too: if it stayed off, the next round would start with this
      // cube's depths still in the buffer.
      GLboolean depthMask = GL_FALSE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
      EXPECT_TRUE(depthMask) << where;
    }
  }
}

}  // namespace
}  // namespace glozmu
