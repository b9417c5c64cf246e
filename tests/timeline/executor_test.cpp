// The timeline executor and its GL clips in a real context (256 x 256 hidden window).
#include "timeline/executor.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gl/display_state.h"
#include "image/material.h"
#include "support/gl_fixture.h"
#include "support/project_builders.h"
#include "timeline/gl_clips.h"

namespace glozmu {
namespace {

using testing::kGlHeight;
using testing::kGlWidth;

using testing::MakeProject;
using testing::MakeTrack;
using testing::Number;
using testing::Text;

// Builds a clip for the tests below. The family can be overridden so that a test can pass a name
// such as "gl", which has to match nothing. The parameters are taken by value and moved on into
// the clip.
Clip GlClip(const char* command, std::vector<ClipParameter> params, const char* family = "GL") {
  return testing::MakeClip(family, command, std::move(params));
}

// An opaque polygon in one colour, used as a probe: the colour read back tells which clips drew
// and in what order. It fills the current viewport, so a VIEWPORT clip before it limits it to a
// box.
Clip Poly(float r, float g, float b) {
  return GlClip("FULLSCREENPOLY", {Number("R", r), Number("G", g), Number("B", b), Number("A", 1)});
}
Clip State(const char* name, float value) {
  return GlClip("STATE", {Text("NAME", name), Number("VALUE", value)});
}
Clip Viewport(float x, float y, float dx, float dy) {
  return GlClip("VIEWPORT", {Number("X", x), Number("Y", y), Number("DX", dx), Number("DY", dy)});
}

// Keeps three components and drops alpha. Window coordinates start at the bottom left, as in
// OpenGL.
std::array<int, 3> PixelAt(int x, int y) {
  const auto p = testing::ReadPixels(x, y, 1, 1);
  return {p[0], p[1], p[2]};
}

// Channels of 0 and 1 convert exactly to 0 and 255, so these colours can be compared for equality.
// Half intensities need a tolerance.
constexpr std::array<int, 3> kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kMagenta{255, 0, 255};

class ExecutorTest : public testing::GlTest {
 protected:
  void SetUp() override {
    testing::GlTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so without this
    // check the GL calls below would run with no usable context.
    if (IsSkipped() || HasFatalFailure()) return;
    // Materials and GL clip state are global and would otherwise carry over from one test to the
    // next.
    ResetMaterials();
    ResetGlClips();
    // Well above the window size, so this limit does not cut viewports.
    // ViewportFractionsLimitsAndRestore lowers it to 100, and setting it here undoes that for
    // later tests.
    gDisplay.caps.maxTextureSize = 2048;
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_STENCIL_TEST);
    // glClear obeys the write masks. If a STENCIL clip had left colour writes off, clearing the
    // window would have no effect.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
  }

  // Plays layers 0 to 63 with the previous frame equal to the current one. With topLevel false the
  // state set by the clips survives the call, which tests that query GL afterwards depend on.
  void Run(SequencerProject& project, int32_t frame, bool topLevel = true) {
    TimelineExecutor(project, frame, frame, topLevel, 0, 63);
  }

  // Reads back the whole texture, so size must be its real width and height. Texels lie row by row
  // with four components each: x = 5, y = 2 in a 64 wide texture starts at (2 * 64 + 5) * 4 = 532.
  std::array<int, 3> TexelAt(GLuint texture, int size, int x, int y) {
    const auto texels = testing::ReadTexture(texture, size, size);
    const size_t i = (size_t(y) * size + x) * 4;
    return {texels[i], texels[i + 1], texels[i + 2]};
  }
};

TEST_F(ExecutorTest, FramesOfTheTrackAndOfTheShow) {
  // A track from 5 to 8 inclusive in a show ending at 8; a disabled track never draws.
  SequencerProject project = MakeProject({MakeTrack(0, 5, 3, {Poly(1, 0, 0)})}, 8);
  // Green from frame 0 on and later in the list than the red track, so it would show in the cases
  // within the show if the enabled flag were ignored.
  Track disabled = MakeTrack(0, 0, 100, {Poly(0, 1, 0)});
  disabled.enabled = false;
  project.tracks.push_back(disabled);
  const struct {
    int32_t frame;
    bool drawn;
  } cases[] = {{4, false}, {5, true}, {8, true}, {9, false}};
  for (const auto& c : cases) {
    // Without this clear, the red of frame 8 would still be in the window at frame 9.
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending serves as a marker: the reset at the end of a top-level call turns it off, so
    // finding it still on at frame 9 shows that the call returned before that reset.
    glEnable(GL_BLEND);
    Run(project, c.frame);
    EXPECT_EQ(PixelAt(128, 128), c.drawn ? kRed : kBlack) << c.frame;
    // Past the end nothing runs, not even the reset at the end of the call.
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.frame > 8) << c.frame;
  }
}

TEST_F(ExecutorTest, TopLevelCallEndsInAKnownState) {
  // These clips disturb what is checked below. STENCIL 0 alone turns off depth testing, texturing
  // and colour writes, and ALPHA leaves the current colour at alpha 0.25.
  SequencerProject project = MakeProject({MakeTrack(
      0, 0, 10, {State("BLEND", 1), State("STENCIL", 0), State("ALPHA", 0.25f), Viewport(10, 10, 20, 20)})});
  glViewport(0, 0, kGlWidth, kGlHeight);
  // The run without the reset comes first, to prove that the clips really change the state.
  // Otherwise the checks after the second run could pass with nothing to undo.
  Run(project, 1, false);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 20);
  EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
  glViewport(0, 0, kGlWidth, kGlHeight);
  Run(project, 1, true);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kGlWidth);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLboolean writes[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, writes);
  EXPECT_TRUE(writes[0] && writes[1] && writes[2] && writes[3]);
  glGetBooleanv(GL_DEPTH_WRITEMASK, writes);
  EXPECT_TRUE(writes[0]);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[3], 1.0f);
}

TEST_F(ExecutorTest, LayersAscendTracksInFileOrderOthersIgnored) {
  // Layer 3 is drawn after layer 1 although it comes first in the file; both tracks of layer 3
  // draw, in order; layer 64 and unknown families and commands draw nothing.
  SequencerProject project = MakeProject({
      MakeTrack(3, 0, 10, {Poly(0.5f, 0, 0), State("BLEND", 1), State("BLENDFUNC", 2)}),
      MakeTrack(3, 0, 10, {Poly(0, 0.5f, 0)}),
      MakeTrack(1, 0, 10, {Poly(0, 0, 1)}),
      MakeTrack(64, 0, 10, {Poly(1, 0, 1)}),
      MakeTrack(5, 0, 10,
                {GlClip("FULLSCREENPOLY", {Number("R", 1)}, "gl"), GlClip("POLY", {Number("R", 1)}),
                 GlClip("RENDER", {Number("R", 1)}, "SCENE3D")}),
  });
  Run(project, 2);
  // Blue is drawn first and overwritten by opaque half red; then blending with ONE, ONE adds half
  // green, giving (128, 128, 0). Blue drawn later would be added and show, and swapped layer 3
  // tracks would lose the green. The ignored clips would add full red. The tolerance is there
  // because 0.5 * 255 = 127.5 can round either way.
  const auto pixel = PixelAt(128, 128);
  EXPECT_NEAR(pixel[0], 128, 1);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
}

TEST_F(ExecutorTest, NameTextCarriesOverWithinACall) {
  // The second STATE has no NAME and clears again; a first clip without one matches nothing.
  SequencerProject project = MakeProject(
      {MakeTrack(0, 0, 10, {GlClip("STATE", {Number("VALUE", 1)}), Poly(1, 0, 0)}),
       MakeTrack(1, 0, 10, {State("CLEAR", 0), Poly(0, 1, 0), GlClip("STATE", {Number("VALUE", 1)})})});
  // A CLEAR clip uses the clear colour current in GL, so black here is what the last STATE paints.
  // CLEAR 0 clears no buffer and merely sets the name text.
  glClearColor(0, 0, 0, 1);
  Run(project, 1);
  EXPECT_EQ(PixelAt(128, 128), kBlack);
  // Without the last STATE the green stays, which proves that the black came from that clip and
  // not from a failed draw.
  project.tracks[1].clips.pop_back();
  Run(project, 1);
  EXPECT_EQ(PixelAt(128, 128), kGreen);
}

TEST_F(ExecutorTest, StateNamesAndValues) {
  const auto integer = [](GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  };
  const auto blend = [&] { return std::array<GLint, 2>{integer(GL_BLEND_SRC), integer(GL_BLEND_DST)}; };
  // Order matters in this table. The loop resets depth function and blending but not stencil or
  // stipple, so STENCIL 1 and -1 start from the state left by the case before, and STIPPLE 0 has
  // to undo STIPPLE 1.
  const struct {
    const char* name;
    float value;
    // Called straight after the clip has run, while the context still holds its state.
    std::function<bool()> holds;
  } cases[] = {
      {"DEPTHFUNC", -1, [&] { return integer(GL_DEPTH_FUNC) == GL_LEQUAL; }},
      {"DEPTHFUNC", 0, [&] { return integer(GL_DEPTH_FUNC) == GL_ALWAYS; }},
      {"DEPTHFUNC", 1.2f, [&] { return integer(GL_DEPTH_FUNC) == GL_GEQUAL; }},
      {"BLEND", 1, [] { return glIsEnabled(GL_BLEND) == GL_TRUE; }},
      {"BLEND", 2, [] { return glIsEnabled(GL_BLEND) == GL_FALSE; }},
      {"BLENDFUNC", 0,
       [&] {
         return blend() == std::array<GLint, 2>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
       }},
      {"BLENDFUNC", 1,
       [&] {
         return blend() == std::array<GLint, 2>{GL_SRC_ALPHA, GL_ONE};
       }},
      {"BLENDFUNC", 2,
       [&] {
         return blend() == std::array<GLint, 2>{GL_ONE, GL_ONE};
       }},
      {"BLENDFUNC", 3,
       [&] {
         return blend() == std::array<GLint, 2>{GL_DST_COLOR, GL_ZERO};
       }},
      {"BLENDFUNC", 4,
       [&] {
         return blend() == std::array<GLint, 2>{GL_SRC_ALPHA, GL_ZERO};
       }},
      {"BLENDFUNC", 5,
       [&] {
         return blend() == std::array<GLint, 2>{GL_ONE, GL_ZERO};
       }},
      {"ALPHA", 0.3f,
       [] {
         GLfloat colour[4];
         glGetFloatv(GL_CURRENT_COLOR, colour);
         return colour[0] == 1.0f && colour[3] == 0.3f;
       }},
      {"STENCIL", 0,
       [&] {
         // Value 0 prepares for drawing a mask: what is drawn writes 1 into the stencil buffer,
         // whether or not it passes, and leaves the colours alone.
         GLboolean writes[4];
         glGetBooleanv(GL_COLOR_WRITEMASK, writes);
         return glIsEnabled(GL_STENCIL_TEST) && !glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_TEXTURE_2D) &&
                !writes[0] && integer(GL_STENCIL_FUNC) == GL_ALWAYS && integer(GL_STENCIL_REF) == 1 &&
                integer(GL_STENCIL_PASS_DEPTH_PASS) == GL_REPLACE && integer(GL_STENCIL_FAIL) == GL_REPLACE;
       }},
      {"STENCIL", 1,
       [&] {
         // Value 1 draws where the stencil is still 0, so outside the mask, and KEEP leaves the
         // mask unchanged for further clips.
         GLboolean writes[4];
         glGetBooleanv(GL_COLOR_WRITEMASK, writes);
         return glIsEnabled(GL_STENCIL_TEST) && glIsEnabled(GL_DEPTH_TEST) && glIsEnabled(GL_TEXTURE_2D) &&
                writes[0] && integer(GL_STENCIL_FUNC) == GL_EQUAL && integer(GL_STENCIL_REF) == 0 &&
                integer(GL_STENCIL_PASS_DEPTH_PASS) == GL_KEEP;
       }},
      {"STENCIL", -1, [] { return !glIsEnabled(GL_STENCIL_TEST) && glIsEnabled(GL_DEPTH_TEST); }},
      {"STIPPLE", 1, [] { return glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE; }},
      {"STIPPLE", 0, [] { return glIsEnabled(GL_POLYGON_STIPPLE) == GL_FALSE; }},
  };
  for (const auto& c : cases) {
    // LESS is none of the depth functions expected above, so those cases can pass only if the clip
    // set the function.
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    SequencerProject project = MakeProject({MakeTrack(0, 0, 10, {State(c.name, c.value)})});
    Run(project, 1, false);
    EXPECT_TRUE(c.holds()) << c.name << " " << c.value;
  }
}

TEST_F(ExecutorTest, ClearBitsChooseTheBuffers) {
  const struct {
    // A sum of bits: 1 is colour, 2 stencil and 4 depth, so 5 clears colour and depth but keeps
    // the stencil.
    float value;
    bool colour, stencil, depth;
  } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false},
               {4, false, false, true},  {5, true, false, true},  {7, true, true, true}};
  for (const auto& c : cases) {
    // The buffers are first filled with white, 9 and 0.5, then the clear values change to black, 0
    // and 1. Each buffer thus shows by its value whether the clip cleared it.
    glClearColor(1, 1, 1, 1);
    glClearStencil(9);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClearDepth(1.0);
    SequencerProject project = MakeProject({MakeTrack(0, 0, 10, {State("CLEAR", c.value)})});
    Run(project, 1);
    GLuint stencil = 0;
    GLfloat depth = 0;
    glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_INT, &stencil);
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(PixelAt(5, 5)[0], c.colour ? 0 : 255) << c.value;
    EXPECT_EQ(stencil, c.stencil ? 0u : 9u) << c.value;
    // An integer depth buffer cannot hold 0.5 exactly, so the comparison needs a tolerance.
    EXPECT_NEAR(depth, c.depth ? 1.0f : 0.5f, 1e-6) << c.value;
  }
}

TEST_F(ExecutorTest, StencilMaskKeepsDrawingOutOfTheMaskedBox) {
  // The order of the clips carries the test. The clear comes before STENCIL 0 switches colour
  // writes off, the white polygon marks the box in the stencil only, and the viewport of zeros
  // restores the full window before red is drawn around the box.
  SequencerProject project = MakeProject({MakeTrack(
      0, 0, 10,
      {State("CLEAR", 7), State("STENCIL", 0), Viewport(-0.25f, -0.25f, -0.5f, -0.5f), Poly(1, 1, 1),
       Viewport(0, 0, 0, 0), State("STENCIL", 1), Poly(1, 0, 0), State("STENCIL", -1)})});
  Run(project, 1);
  EXPECT_EQ(PixelAt(128, 128), kBlack);
  EXPECT_EQ(PixelAt(10, 10), kRed);
  // The box starts at 0.25 * 256 = 64, so column 63 is the last red one and column 64 the first
  // masked one.
  EXPECT_EQ(PixelAt(63, 128), kRed);
  EXPECT_EQ(PixelAt(64, 128), kBlack);
}

TEST_F(ExecutorTest, RandomStippleReplacesThePatternForLaterUse) {
  SequencerProject project = MakeProject({MakeTrack(0, 0, 10, {State("STIPPLE", -1)})});
  Run(project, 1, false);
  const auto random = gGlClips.stipplePattern;
  EXPECT_NE(random, kInitialStipplePattern);
  // Switched off so that the last check of this run proves that STIPPLE 1 enables it again.
  glDisable(GL_POLYGON_STIPPLE);
  project.tracks[0].clips = {State("STIPPLE", 1)};
  Run(project, 2, false);
  // A polygon stipple is 32 x 32 bits, which makes 128 bytes.
  std::array<uint8_t, 128> used{};
  glGetPolygonStipple(used.data());
  EXPECT_EQ(used, random);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_STIPPLE));
  // The pattern the engine starts with: rows bottom first, most significant bit first.
  ResetGlClips();
  Run(project, 3, false);
  glGetPolygonStipple(used.data());
  EXPECT_EQ(used, kInitialStipplePattern);
  // A row takes four bytes, so byte 8 begins the third row from the bottom. Its value is not
  // symmetric, so a reversed bit order would be noticed.
  EXPECT_EQ(used[8], 0x03);
}

TEST_F(ExecutorTest, ViewportFractionsLimitsAndRestore) {
  // A negative X turns the four values into fractions, each multiplied by minus the window size:
  // -0.25 * -256 = 64, but 0.25 * -256 = -64. Sizes are cut at the window edge, as in 256 - 200 =
  // 56. While a clip's viewport is in force, a second clip without a zero changes nothing, and the
  // one with Y = 0 restores the window.
  const struct {
    std::vector<Clip> clips;
    std::array<GLint, 4> want;
  } cases[] = {
      {{Viewport(-0.25f, -0.25f, -0.5f, -0.5f)}, {64, 64, 128, 128}},
      {{Viewport(-0.25f, 0.25f, 0.5f, 0.5f)}, {64, -64, -128, -128}},  // the positive ones are negated too
      {{Viewport(10, 20, 30, 40), Viewport(1, 2, 3, 4)}, {10, 20, 30, 40}},
      {{Viewport(10, 20, 30, 40), Viewport(1, 0, 3, 4)}, {0, 0, kGlWidth, kGlHeight}},
      {{Viewport(200, 0, 100, 50)}, {200, 0, 56, 50}},
      {{Viewport(0, 0, 3000, 50)}, {0, 0, 256, 50}},
  };
  for (const auto& c : cases) {
    // The viewport of the previous case is still set, and the rejected case needs a known one to
    // compare with.
    glViewport(0, 0, kGlWidth, kGlHeight);
    SequencerProject project = MakeProject({MakeTrack(0, 0, 10, c.clips)});
    Run(project, 1, false);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // Reading the error also clears it, so it does not leak into later checks.
    if (c.want[2] < 0) {
      // A negative size is an OpenGL error: the viewport stays.
      EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
      EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, kGlWidth, kGlHeight}));
    } else {
      EXPECT_EQ(viewport, c.want) << c.want[0] << " " << c.want[2];
    }
  }
  gDisplay.caps.maxTextureSize = 100;
  glViewport(0, 0, kGlWidth, kGlHeight);
  // Both sizes fit into the window, so it is the texture limit that cuts 200 x 150 to 100 x 100.
  SequencerProject project = MakeProject({MakeTrack(0, 0, 10, {Viewport(0, 0, 200, 150)})});
  Run(project, 1, false);
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 100, 100}));
}

TEST_F(ExecutorTest, GrabWithAConstantTimeRendersItsLayersOnce) {
  const GLuint canvas = testing::MakeTexture(64, 64);
  AddMaterial({"CANVAS", false, canvas});
  // Layer 64 is magenta up to frame 20 and green after; the grab asks for frame 15 (0.25 s).
  SequencerProject project = MakeProject({
      MakeTrack(64, 0, 20, {Poly(1, 0, 1)}),
      MakeTrack(64, 21, 100, {Poly(0, 1, 0)}),
      MakeTrack(2, 30, 50,
                {GlClip("GRAB", {Text("NAME", "CANVAS"), Number("X", 32), Number("Y", 32),
                                 Number("TIMEPOS", 0.25f), Number("RANGE1", 64), Number("RANGE2", 64)})}),
  });
  // At frame 30 layer 64 is green, so magenta in the canvas proves that the layer was rendered for
  // frame 15. Run itself stops at layer 63, so only the grab can reach layer 64.
  Run(project, 30);
  EXPECT_EQ(TexelAt(canvas, 64, 5, 5), kMagenta);
  EXPECT_EQ(TexelAt(canvas, 64, 40, 5), kBlack);  // only 32 x 32 were grabbed
  // Parameter 3 is TIMEPOS. The executor writes 0 into the project itself, and that is how the
  // grab remembers it is done; a project played before is therefore not the same as a new one.
  EXPECT_EQ(project.tracks[2].clips[0].params[3].value, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  Run(project, 31);
  // The window is black now, so a repeated grab would have replaced the magenta with black or
  // green.
  EXPECT_EQ(PixelAt(5, 5), kBlack);
  EXPECT_EQ(TexelAt(canvas, 64, 5, 5), kMagenta);

  // Beyond the end of the show: the range at the current frame, on every frame.
  project.tracks[2].clips[0].params[3].value = 10.0f;
  Run(project, 31);
  EXPECT_EQ(TexelAt(canvas, 64, 5, 5), kGreen);
  // The time stays in the clip here, since zeroing it would stop the grab after one frame.
  EXPECT_EQ(project.tracks[2].clips[0].params[3].value, 10.0f);
}

TEST_F(ExecutorTest, HugeGrabRangeOnlyWalksTheLayersInUse) {
  const GLuint canvas = testing::MakeTexture(16, 16);
  AddMaterial({"CANVAS", false, canvas});
  // The range spans four billion layer numbers, so counting through them one by one would stall
  // the test. It also takes in layer 2, which holds the grab itself, and the call still has to
  // end. A time of 50 s lies past the show, so layer 200 is drawn at frame 5.
  SequencerProject project = MakeProject({
      MakeTrack(200, 0, 20, {Poly(1, 0, 1)}),
      MakeTrack(2, 0, 20,
                {GlClip("GRAB", {Text("NAME", "CANVAS"), Number("X", 16), Number("Y", 16),
                                 Number("TIMEPOS", 50), Number("RANGE1", -2e9f), Number("RANGE2", 2e9f)})}),
  });
  Run(project, 5);
  EXPECT_EQ(TexelAt(canvas, 16, 3, 3), kMagenta);
}

TEST_F(ExecutorTest, PlainGrabCopiesTheScreenIntoTheNamedMaterial) {
  // Two materials, so that falling back to the first one for an unknown name would be seen.
  const GLuint first = testing::MakeTexture(64, 64);
  const GLuint second = testing::MakeTexture(64, 64);
  AddMaterial({"CANVAS", false, first});
  AddMaterial({"CANVAS2", false, second});
  // An unknown name keeps the previous target; the grab's NAME is not the name text of STATE.
  SequencerProject project = MakeProject({MakeTrack(
      0, 0, 10,
      {State("CLEAR", 0), Poly(1, 0, 0),
       GlClip("GRAB", {Text("NAME", "CANVAS2"), Number("X", 16), Number("Y", 16), Number("TIMEPOS", -1)}),
       Poly(0, 1, 0), GlClip("GRAB", {Text("NAME", "CANVAS3"), Number("X", 8), Number("Y", 8)}),
       GlClip("STATE", {Number("VALUE", 1)})})});
  Run(project, 1);
  // The last STATE has no NAME and still acts as CLEAR, so neither grab replaced the name text.
  EXPECT_EQ(PixelAt(4, 4), kBlack);
  // The second grab copied 8 x 8 green over the corner of the 16 x 16 red one: texel 4 is green,
  // 12 still red, and 20 lies outside both.
  EXPECT_EQ(TexelAt(second, 64, 4, 4), kGreen);
  EXPECT_EQ(TexelAt(second, 64, 12, 12), kRed);
  EXPECT_EQ(TexelAt(second, 64, 20, 20), kBlack);
  EXPECT_EQ(TexelAt(first, 64, 4, 4), kBlack);
}

}  // namespace
}  // namespace glozmu
