#include "render/scene_lights.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/rounding.h"
#include "render/attractors.h"
#include "render/billboard_axes.h"
#include "render/draw_counters.h"
#include "render/texture_binding.h"
#include "render/window_projection.h"

namespace glozmu {
namespace {

constexpr double kPi = std::numbers::pi;

struct Streak {
  float turn;    // degrees per frame, in units of pi
  float period;  // frames of half a pulse
  float swing;   // added scale at the pulse's height
  int channel;   // the light colour channel it carries: 0 red, 1 green, 2 blue
};
constexpr Streak kStreaks[6] = {{0.5f, 200, 2.5f, 0},  {-0.4f, 150, 2.5f, 2}, {-0.2f, 250, 2.1f, 1},
                                {-0.3f, 225, 2.5f, 0}, {0.1f, 175, 2.5f, 2},  {0.25f, 275, 2.1f, 1}};

Vec3 Scaled(const Vec3& v, float s) {
  Vec3 r = v;
  Vec3Scale(r, s);
  return r;
}

void MoveLight(SceneLight& light, int32_t frame, int32_t elapsed) {
  if (light.attractorCount == 0) {
    EvaluateKeySpline(light.positionTrack, frame, light.position);
    return;
  }
  for (int32_t step = 0; step < elapsed; ++step) {
    PullByAttractors(light.velocity, light.position, light.attractors, light.attractorCount);
    const Vec3 &p = light.position, &v = light.velocity;
    light.position = {float(double(p.x) + v.x), float(double(p.y) + v.y), float(double(p.z) + v.z)};
  }
}

// Nothing in front of the light: a depth stored at its pixel beyond its own, or a light outside
// the view (its streaks may still reach into the picture). A failed projection is not seen.
bool LightSeen(const WindowProjection& view, const Vec3& position) {
  double w[3];
  if (!ProjectToWindow(view, position, w)) return false;
  if (!WindowPointInView(view, w)) return true;
  // x < width may still round to width: read the last column then.
  const GLint x = std::min<GLint>(RoundToInt32(w[0]), view.viewport[2] - 1);
  const GLint y = std::min<GLint>(RoundToInt32(w[1]), view.viewport[3] - 1);
  float stored = 0;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &stored);
  return stored > w[2];
}

// The glow's size this frame; at 0 or less it is not drawn and its light not looked at.
float GlowSize(const SceneLight& light, int32_t frame) {
  return float(double(light.flareSize) +
               0.3 * (1.0 + std::sin(kPi * (double(frame) + light.pulsePhase) * light.pulseFrequency)) *
                   light.pulseAmplitude);
}

void DrawGlow(SceneLight& light, const SceneCamera& camera, const BillboardAxes& axes, int32_t frame,
              int32_t elapsed, float size, bool seen) {
  glPushMatrix();
  glTranslatef(light.position.x, light.position.y, light.position.z);

  BindTextureWithEnvMode(light.flareTexture2, light.flareEnvMode2);
  glPushMatrix();
  // Scaled with the distance: the glow keeps its size on screen.
  const Vec3 toCamera{float(double(camera.position.x) - light.position.x),
                      float(double(camera.position.y) - light.position.y),
                      float(double(camera.position.z) - light.position.z)};
  const float s = float(0.3 * Vec3Length(toCamera));
  glScalef(s, s, s);
  glColor4f(float(0.2 + light.color[0]), float(0.2 + light.color[1]), float(0.2 + light.color[2]), 1.0f);
  DrawBillboard(Scaled(axes.up, size), Scaled(axes.right, size));
  glPopMatrix();

  // Unsigned: a clock that ran backwards counts as a long time and settles the fade at once.
  const double frames = double(uint32_t(elapsed));
  if (seen)
    light.flareFade = float(std::min(1.0, double(light.flareFade) + 0.04 * frames));
  else
    light.flareFade = float(std::max(0.0, double(light.flareFade) - 0.01 * frames));

  const float size2 = float(double(light.flareFade) * size);
  const Vec3 a = Scaled(axes.up, size2), b = Scaled(axes.right, size2);
  BindTextureWithEnvMode(light.flareTexture, light.flareEnvMode);
  for (const Streak& streak : kStreaks) {
    glPushMatrix();
    glRotatef(float(double(streak.turn) * kPi * frame), axes.direction.x, axes.direction.y, axes.direction.z);
    const float scale = float(3.0 + double(streak.swing) * std::abs(std::sin(kPi * frame / streak.period)));
    glScalef(scale, scale, scale);
    float colour[3] = {0.1f, 0.1f, 0.1f};
    colour[streak.channel] = float(0.1 + light.color[streak.channel]);
    glColor4f(colour[0], colour[1], colour[2], light.flareFade);
    DrawBillboard(a, b);
    glPopMatrix();
  }
  glPopMatrix();
}

}  // namespace

void DrawBillboard(const Vec3& a, const Vec3& b) {
  glTranslatef(float(-0.5 * (double(a.x) + b.x)), float(-0.5 * (double(a.y) + b.y)),
               float(-0.5 * (double(a.z) + b.z)));
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, 0, 0);
  glTexCoord2f(0, 1);
  glVertex3f(a.x, a.y, a.z);
  glTexCoord2f(1, 1);
  glVertex3f(float(double(a.x) + b.x), float(double(a.y) + b.y), float(double(a.z) + b.z));
  glTexCoord2f(1, 0);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
  gDrawCounters.polygonCounter += 2;
}

void UpdateLights(Scene& scene, int32_t frame, int32_t elapsed) {
  const int32_t count = SceneLightCount(scene);
  if (count == 0) return;
  WindowProjection view;
  ReadWindowProjection(view);
  for (int32_t i = 0; i < count; ++i) {
    SceneLight& light = scene.lights[size_t(i)];
    MoveLight(light, frame, elapsed);
    const float position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
    glLightfv(GLenum(GL_LIGHT0 + i), GL_POSITION, position);
    double w[3];
    light.flareVisible = 0;
    light.screenPosition = {};
    if (ProjectToWindow(view, light.position, w)) {
      light.screenPosition = {float(w[0] - 0.5 * view.viewport[2]), float(w[1] - 0.5 * view.viewport[3]),
                              float(w[2])};
      light.flareVisible = WindowPointInView(view, w);
    }
  }
}

void DrawLightGlows(Scene& scene, int32_t frame, int32_t elapsed) {
  BillboardAxes axes;
  const int32_t count = SceneLightCount(scene);
  if (count == 0 || !ActiveCameraAxes(scene, axes)) return;
  const SceneCamera& camera = scene.cameras[size_t(scene.activeCamera)];
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  WindowProjection view;
  ReadWindowProjection(view);
  // Glows write no depth, so every light is looked at before the first is drawn: the main thread
  // waits for the rasteriser once a frame instead of once a glow.
  std::array<float, kMaxSceneLights> sizes{};
  std::array<bool, kMaxSceneLights> seen{};
  for (int32_t i = 0; i < count; ++i) {
    const SceneLight& light = scene.lights[size_t(i)];
    sizes[size_t(i)] = GlowSize(light, frame);
    if (sizes[size_t(i)] > 0) seen[size_t(i)] = LightSeen(view, light.position);
  }
  for (int32_t i = 0; i < count; ++i)
    if (sizes[size_t(i)] > 0)
      DrawGlow(scene.lights[size_t(i)], camera, axes, frame, elapsed, sizes[size_t(i)], seen[size_t(i)]);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

}  // namespace glozmu
