/*
 * Carries out the clips of the "GL" family: a coloured full-screen square, the clear colour,
 * single OpenGL states, a viewport override and screen grabs into a texture. PerformGlClip fills
 * the command's slots in the shared ExecutorState and then acts on them, so a parameter left out
 * keeps the value from an earlier clip of the same call. VIEWPORT and GRAB share savedViewport and
 * viewportOverride, which the executor also reads when a top-level call ends. A GRAB with a
 * positive time runs the executor again, one level deep.
 */
#include "timeline/gl_clips.h"

#include "core/random.h"
#include "core/rounding.h"
#include "gl/display_state.h"
#include "gl/letterbox_clear.h"
#include "gl/window_size.h"
#include "image/material.h"
#include "render/texture_updates.h"
#include "render/unit_square.h"

namespace glozmu {
namespace {

// The current colour is saved because a STATE clip may have set it for the drawing that follows.
// Depth test, texturing and depth writes are switched on afterwards whatever they were before.
// GL_BLEND is not set here, so an earlier BLEND state decides whether the alpha counts.
void FullScreenPoly(const GlClipSlots& slots) {
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glColor4f(slots.polyRed, slots.polyGreen, slots.polyBlue, slots.polyAlpha);
  PushUnitSquare();
  DrawUnitSquare();
  PopUnitSquare();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glColor4fv(colour);
}

// Mode 0 draws a mask: colour and depth stay untouched while covered pixels get stencil value 1.
// Mode 1 then draws normally, but only where the stencil is still 0, so outside the mask. Mode -1
// ends the test. The stencil must hold 0 before mode 0 starts, which CLEAR with bit 2 can provide.
// Other modes change nothing.
void ApplyStencilMode(int32_t mode) {
  if (mode == 0) {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  } else if (mode == 1) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
  } else if (mode == -1) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
  }
}

// Values are rounded to choose a case, except for ALPHA, which uses the fraction as given. An
// unknown name or a value without a case leaves the state as it is.
void ApplyState(const std::string& name, float value) {
  const int32_t v = RoundToInt32(value);
  if (name == "DEPTHFUNC") {
    if (v == -1) glDepthFunc(GL_LEQUAL);
    if (v == 0) glDepthFunc(GL_ALWAYS);
    if (v == 1) glDepthFunc(GL_GEQUAL);
  } else if (name == "BLEND") {
    if (v == 0) glDisable(GL_BLEND);
    if (v == 1) glEnable(GL_BLEND);
  } else if (name == "BLENDFUNC") {
    static constexpr GLenum kFactors[5][2] = {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                              {GL_SRC_ALPHA, GL_ONE},
                                              {GL_ONE, GL_ONE},
                                              {GL_DST_COLOR, GL_ZERO},
                                              {GL_SRC_ALPHA, GL_ZERO}};
    if (v >= 0 && v < 5) glBlendFunc(kFactors[v][0], kFactors[v][1]);
  } else if (name == "ALPHA") {
    glColor4f(1.0f, 1.0f, 1.0f, value);
  } else if (name == "CLEAR") {
    GLbitfield mask = 0;
    // The value is a sum of bits: 5 is 1 + 4 and clears colour and depth but keeps the stencil.
    if (v & 1) mask |= GL_COLOR_BUFFER_BIT;
    if (v & 2) mask |= GL_STENCIL_BUFFER_BIT;
    if (v & 4) mask |= GL_DEPTH_BUFFER_BIT;
    if (mask != 0) ClearKeepingBars(mask);
  } else if (name == "STENCIL") {
    ApplyStencilMode(v);
  } else if (name == "STIPPLE") {
    // -1 fills the pattern anew each time the clip is performed, so it changes from frame to
    // frame; 1 uses the stored pattern again.
    if (v == -1)
      for (uint8_t& byte : gGlClips.stipplePattern) byte = static_cast<uint8_t>(RandomInt(256));
    if (v == 1 || v == -1) {
      glPolygonStipple(gGlClips.stipplePattern.data());
      glEnable(GL_POLYGON_STIPPLE);
    }
    if (v == 0) glDisable(GL_POLYGON_STIPPLE);
  }
}

void RestoreViewport(ExecutorState& state) {
  glViewport(state.savedViewport[0], state.savedViewport[1], state.savedViewport[2], state.savedViewport[3]);
  state.viewportOverride = false;
}

void Viewport(ExecutorState& state) {
  GlClipSlots& s = state.gl;
  if (state.viewportOverride) {
    // A second viewport clip never replaces the first; a zero or negative value ends the override.
    if (s.viewX <= 0 || s.viewY <= 0 || s.viewWidth <= 0 || s.viewHeight <= 0) RestoreViewport(state);
    return;
  }
  const int32_t width = CurrentWindowWidth();
  const int32_t height = CurrentWindowHeight();
  float x = s.viewX, y = s.viewY, dx = s.viewWidth, dy = s.viewHeight;
  // Negative values are fractions of the window: on an 800 pixel wide window, a DX of -0.5 becomes
  // 400. One negative value switches all four to this reading, so the others must then be negative
  // or zero.
  if (x < 0 || y < 0 || dx < 0 || dy < 0) {
    x = float(double(x) * -double(width));
    dx = float(double(dx) * -double(width));
    y = float(double(y) * -double(height));
    dy = float(double(dy) * -double(height));
  }
  // The old viewport must be read before glViewport replaces it; this copy is what RestoreViewport
  // puts back.
  glGetIntegerv(GL_VIEWPORT, state.savedViewport);
  if (RoundToInt32(dx) > gDisplay.caps.maxTextureSize) dx = float(gDisplay.caps.maxTextureSize);
  if (RoundToInt32(dy) > gDisplay.caps.maxTextureSize) dy = float(gDisplay.caps.maxTextureSize);
  // Cuts off what would pass the window edge: x 100 and dx 800 in an 800 wide window leave dx 700.
  if (RoundToInt32(double(dx) + x) > width) dx = float(double(width) - x);
  if (RoundToInt32(double(dy) + y) > height) dy = float(double(height) - y);
  glViewport(RoundToInt32(x), RoundToInt32(y), RoundToInt32(dx), RoundToInt32(dy));
  state.viewportOverride = true;
}

// Grab sizes never exceed the texture limit or the window.
int32_t GrabSize(float value, int32_t windowSize) {
  if (RoundToInt32(value) > gDisplay.caps.maxTextureSize) value = float(gDisplay.caps.maxTextureSize);
  if (RoundToInt32(value) > windowSize) value = float(windowSize);
  return RoundToInt32(value);
}

// The sign of the time picks the source. Below 0, the screen is copied as it stands; at 0, nothing
// happens and the texture keeps its picture; above 0, that moment of the show is rendered for the
// layers RANGE1 to RANGE2 and then copied.
void Grab(SequencerProject& project, int32_t currentFrame, Clip& clip, ExecutorState& state, bool topLevel) {
  GlClipSlots& s = state.gl;
  // When no material has this name, the texture found by an earlier GRAB of this call stays in
  // use.
  if (const int32_t index = FindMaterial(s.grabName); index >= 0)
    s.grabTexture = gMaterials.entries[index].texture;
  const int32_t width = GrabSize(s.grabWidth, CurrentWindowWidth());
  const int32_t height = GrabSize(s.grabHeight, CurrentWindowHeight());
  if (s.grabTime < 0) {
    CopyScreenToTexture(0, 0, width, height, s.grabTexture);
    if (topLevel && state.viewportOverride) RestoreViewport(state);
    return;
  }
  // Nested calls stop here, which keeps a GRAB inside the grabbed layers from starting the
  // executor again without end.
  if (!(s.grabTime > 0) || !topLevel) return;
  glGetIntegerv(GL_VIEWPORT, state.savedViewport);
  glViewport(0, 0, width, height);
  state.viewportOverride = true;
  // The time is in seconds at 60 frames each: 2.5 gives frame 150.
  const int32_t frame = RoundToInt32(double(s.grabTime) * 60);
  const int32_t first = RoundToInt32(s.grabFirst);
  const int32_t last = RoundToInt32(s.grabLast);
  const bool inShow = frame <= project.endFrame;
  // The executor draws nothing beyond the end frame, so a later time shows the current frame
  // instead. Such a grab keeps its TIMEPOS and is made again on the next performance.
  const int32_t shown = inShow ? frame : currentFrame;
  TimelineExecutor(project, shown, shown, false, first, last);
  CopyScreenToTexture(0, 0, width, height, s.grabTexture);
  RestoreViewport(state);
  // A constant time position now reads 0: the picture is made once and kept.
  if (inShow)
    for (ClipParameter& parameter : clip.params)
      if (parameter.name == "TIMEPOS") parameter.value = 0;
}

}  // namespace

// Lives outside ExecutorState because the stipple pattern has to last from one frame to the next.
GlClipsState gGlClips;

void ResetGlClips() { gGlClips = GlClipsState{}; }

void PerformGlClip(SequencerProject& project, int32_t currentFrame, const Track& track, Clip& clip,
                   ExecutorState& state, bool topLevel) {
  GlClipSlots& s = state.gl;
  if (clip.command == "FULLSCREENPOLY") {
    const ParameterSlot slots[] = {{"R", SlotKind::kFloat, &s.polyRed},
                                   {"G", SlotKind::kFloat, &s.polyGreen},
                                   {"B", SlotKind::kFloat, &s.polyBlue},
                                   {"A", SlotKind::kFloat, &s.polyAlpha}};
    FillSlots(clip, track, state, slots);
    FullScreenPoly(s);
  } else if (clip.command == "CLEARCOLOR") {
    const ParameterSlot slots[] = {{"R", SlotKind::kFloat, &s.clearRed},
                                   {"G", SlotKind::kFloat, &s.clearGreen},
                                   {"B", SlotKind::kFloat, &s.clearBlue},
                                   {"A", SlotKind::kFloat, &s.clearAlpha}};
    FillSlots(clip, track, state, slots);
    glClearColor(s.clearRed, s.clearGreen, s.clearBlue, s.clearAlpha);
  } else if (clip.command == "STATE") {
    // nameText is shared with the scene clips, so a STATE clip without NAME takes the last name
    // stored by either kind.
    const ParameterSlot slots[] = {{"NAME", SlotKind::kText, &state.nameText},
                                   {"VALUE", SlotKind::kFloat, &s.stateValue}};
    FillSlots(clip, track, state, slots);
    ApplyState(state.nameText, s.stateValue);
  } else if (clip.command == "VIEWPORT") {
    const ParameterSlot slots[] = {{"X", SlotKind::kFloat, &s.viewX},
                                   {"Y", SlotKind::kFloat, &s.viewY},
                                   {"DX", SlotKind::kFloat, &s.viewWidth},
                                   {"DY", SlotKind::kFloat, &s.viewHeight}};
    FillSlots(clip, track, state, slots);
    Viewport(state);
  } else if (clip.command == "GRAB") {
    const ParameterSlot slots[] = {
        {"NAME", SlotKind::kText, &s.grabName},     {"X", SlotKind::kFloat, &s.grabWidth},
        {"Y", SlotKind::kFloat, &s.grabHeight},     {"TIMEPOS", SlotKind::kFloat, &s.grabTime},
        {"RANGE1", SlotKind::kFloat, &s.grabFirst}, {"RANGE2", SlotKind::kFloat, &s.grabLast}};
    FillSlots(clip, track, state, slots);
    Grab(project, currentFrame, clip, state, topLevel);
  }
}

}  // namespace glozmu
