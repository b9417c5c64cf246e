/*
 * Animates the grid of points a sprite is drawn with. ExplodeSprite keeps its state in the sprite:
 * velocities set on the first call push the offsets further on later calls. ExtendedSpriteEffect
 * gathers the GL and window values into a GridContext, and ExtendedSpriteEffectIn does the
 * arithmetic from that alone, rewriting texture coordinates and, except in style 2, colours. The
 * grid arrays are stored row by row, with point (r, c) at r * gridWidth + c.
 */
#include "layers2d/grid_effects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/random.h"
#include "core/rounding.h"
#include "gl/window_size.h"
#include "image/texture.h"
#include "math/vector_math.h"

namespace glozmu {
namespace {

// Negative sides count as 0, so the size product cannot wrap. Arrays longer than the grid are
// accepted.
bool GridUsable(const Sprite& sprite) {
  const size_t points = size_t(std::max(sprite.gridWidth, 0)) * size_t(std::max(sprite.gridHeight, 0));
  return sprite.gridWidth > 0 && sprite.gridHeight > 0 && sprite.gridColours.size() >= points &&
         sprite.gridTexCoords.size() >= points && sprite.gridOffsets.size() >= points &&
         sprite.gridVelocities.size() >= points;
}

// T(n): a uniform draw times n, truncated toward zero.
int64_t RandomBelow(int64_t n) { return Trunc(RandomReal() * double(n)); }

// 1.5 d minus a random part of d: a component scattered between about 0.5 d and 1.5 d.
double Scatter(float d) { return 1.5 * d - double(RandomBelow(RoundHalfEven(double(d) * 100000))) * 0.00001; }

// Cell fraction r / (n - 2); one cell in a direction sits at 0.
double CellFraction(int32_t index, int32_t points) { return points > 2 ? double(index) / (points - 2) : 0.0; }

// Colour waves for one frame. Two waves add up to between -2 and 2, so a channel with amount a
// runs from 1 - 2a to 1: amount 0 holds it at 1, and 0.5 sweeps it from 0 to 1. Alpha is also
// multiplied by cA.
struct Wave {
  float red, green, blue, alpha, p, cA;
  std::array<float, 4> At(double s, double t) const {
    return {
        float((1 - double(red)) + 0.5 * red * (std::cos(1.2 * s + 1.2 * p) + std::cos(1.4 * t + 0.75 * p))),
        float((1 - double(green)) +
              0.5 * green * (std::sin(1.8 * s + 0.8 * p) + std::sin(1.3 * t + 1.05 * p))),
        float((1 - double(blue)) + 0.5 * blue * (std::sin(1.1 * s + p) + std::cos(1.2 * t + 1.15 * p))),
        float(((1 - double(alpha)) +
               0.5 * alpha * (std::cos(1.5 * s + 1.3 * p) + std::sin(1.6 * t + 0.85 * p))) *
              cA)};
  }
};

}  // namespace

void ExplodeSprite(Sprite& sprite, uint32_t steps, float strength, float x, float y, float rotation,
                   float gravityX, float gravityY, float rotationDamping, float positionDamping) {
  const int32_t gw = sprite.gridWidth, gh = sprite.gridHeight;
  // Cells lie between points, so a grid with a single row or column has none to throw.
  if (gw <= 1 || gh <= 1 || !GridUsable(sprite)) return;
  // The blast happens once. While the flag stays set, further calls ignore strength, centre and
  // rotation and just continue the flight with the gravity and damping passed in.
  if (!sprite.exploding) {
    // There is one cell fewer than points in each direction, and a cell's velocity is stored at
    // its first point. With gw = 5 the columns 0 to 3 sit at 0, 1/3, 2/3 and 1.
    for (int32_t r = 0; r <= gh - 2; ++r) {
      for (int32_t c = 0; c <= gw - 2; ++c) {
        const float dy = float(CellFraction(r, gh) - y);
        const float dx = float(CellFraction(c, gw) - x);
        const float d2 = float(double(dx) * dx + double(dy) * dy);
        float m, vx, vy;
        if (d2 != 0) {
          // Dividing by the squared distance makes near cells fly faster. With strength 0.01, dx
          // 0.5 and dy 0, m is 0.04 and vx falls between about 0.01 and 0.03.
          m = float(strength / d2);
          vx = float(Scatter(dx) * m);
          vy = float(Scatter(dy) * m);
        } else {
          // A cell exactly at the centre has no direction and would divide by zero, so it gets a
          // random direction and a large fixed factor.
          m = float(double(strength) * 10000);
          vx = float((2 * RandomReal() - 1) * m);
          vy = float((2 * RandomReal() - 1) * m);
        }
        const float va = float(Scatter(rotation) * m);
        sprite.gridVelocities[size_t(r * gw + c)] = Vec3{vx, vy, va};
      }
    }
    sprite.exploding = true;
  }
  const size_t points = size_t(gw) * size_t(gh);
  for (uint32_t step = 0; step < steps; ++step) {
    // The offset moves before the velocity is damped. Without gravity, a velocity of 1 and damping
    // 0.5 add 1, 0.5 and 0.25 over three steps. The z component is the rotation, which has its own
    // damping and no gravity.
    for (size_t i = 0; i < points; ++i) {
      Vec3& o = sprite.gridOffsets[i];
      Vec3& v = sprite.gridVelocities[i];
      o.x = float(double(o.x) + v.x);
      o.y = float(double(o.y) + v.y);
      o.z = float(double(o.z) + v.z);
      v.x = float(double(v.x) * positionDamping + gravityX);
      v.y = float(double(v.y) * positionDamping + gravityY);
      v.z = float(double(v.z) * rotationDamping);
    }
  }
}

void ExtendedSpriteEffect(Sprite& sprite, uint32_t frame, int32_t style, float x, float y, float redAmount,
                          float greenAmount, float blueAmount, float alphaAmount, float speed) {
  if (sprite.gridWidth == 0 || sprite.gridHeight == 0 || style < 0 || style > 5) return;
  GridContext context;
  // Style 2 leaves the colours alone, so it does not need the current alpha.
  if (style != 2) {
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    context.alpha = colour[3];
  }
  // Just these two styles use the window and canvas sizes.
  if (style == 1 || style == 2) {
    context.windowWidth = CurrentWindowWidth();
    context.windowHeight = CurrentWindowHeight();
    AutomaticCanvasSize(context.canvasWidth, context.canvasHeight);
  }
  ExtendedSpriteEffectIn(context, sprite, frame, style, x, y, redAmount, greenAmount, blueAmount, alphaAmount,
                         speed);
}

void ExtendedSpriteEffectIn(const GridContext& context, Sprite& sprite, uint32_t frame, int32_t style,
                            float x, float y, float redAmount, float greenAmount, float blueAmount,
                            float alphaAmount, float speed) {
  const int32_t gw = sprite.gridWidth, gh = sprite.gridHeight;
  // Must come before the divisions by gw - 1 and gh - 1 below.
  if (gw < 2 || gh < 2 || style < 0 || style > 5 || !GridUsable(sprite)) return;
  // The phase that drives the motion; the same frame and speed give the same waves.
  const float p = float(double(frame) * speed * kTimelinePi);
  const Wave wave{redAmount, greenAmount, blueAmount, alphaAmount, p, context.alpha};
  const double invW = 1.0 / gw, invH = 1.0 / gh;
  // The share of the canvas that the window covers: 1920 of 2048 gives 0.9375. An unset canvas
  // gives 0 instead of a division by zero.
  const double scaleU = context.canvasWidth > 0 ? double(context.windowWidth) / context.canvasWidth : 0;
  const double scaleV = context.canvasHeight > 0 ? double(context.windowHeight) / context.canvasHeight : 0;
  // Centre of the swirl and the tunnel.
  const float cx = float((gw >> 1) * (1 + x * std::sin(0.888 * p)));
  // With y at 0 the centre rests on the middle row; otherwise it swings around it by up to y times
  // that row's index.
  const float cy = float((gh >> 1) * (1 + y * std::cos(0.666 * p)));
  const float r0 = float(0.5 * (double(cx) + cy));
  const float a2 = float(400 * (0.5 - std::cos(0.75 * p)));
  // The factor 2 - sin stays between 1 and 3, so the divisor cannot reach zero.
  const float k3 = float(1 / (400 * (2 - std::sin(double(p))) * std::sqrt(2.0 * gw * gh)));
  const float a4 = float(0.25 * (gw + gh) / 6.2831853072), b4 = float(0.25 * (gw + gh));
  const float k4 = float(gw * (1.25 - std::sin(double(p))) * gh * 0.05);
  const float x5 = float(4 * gw * double(x) * std::sin(0.888 * p));
  const float y5 = float(4 * gh * double(y) * std::cos(0.666 * p));
  const float z5 = float(kTimelinePi * (3.5 - 0.3333 * std::sin(double(p))) / (0.5 * (gw + gh)));
  const int32_t hw = gw >> 1, hh = gh >> 1;
  // Steps that bring the last point to 1: gw = 5 gives 0, 0.25, 0.5, 0.75 and 1.
  const float du = float(1.0 / (gw - 1)), dv = float(1.0 / (gh - 1));
  // Kept outside the loops because style 4 reuses the previous point's values on the centre
  // column. These starting values serve a grid whose very first point lies there.
  float u4 = float(cx * invW), v4 = float(cy * invH);
  for (int32_t r = 0; r < gh; ++r) {
    const float fy = float(r * double(dv));
    // The radius for style 5 depends on the row alone. Its row term rises to the middle and falls
    // again: 0, 1, 2, 1, 0 for gh = 5.
    const float rho = float(std::exp(z5 * ((hh - std::abs(hh - r)) + 0.06 * x5 + 0.08 * y5)));
    for (int32_t c = 0; c < gw; ++c) {
      const size_t point = size_t(r * gw + c);
      std::array<float, 2>& tex = sprite.gridTexCoords[point];
      std::array<float, 4>& colour = sprite.gridColours[point];
      switch (style) {
        case 0: {
          const float fx = float(c * double(du));
          tex = {float(fx + x * (std::sin(1.1 * fx + 1.1 * p) + std::sin(1.6 * fy + p))),
                 float(fy + y * (std::cos(1.5 * fx + 1.25 * p) + std::cos(1.3 * fy + 0.9 * p)))};
          colour = wave.At(fx, fy);
          break;
        }
        case 1:
          // Spreads the grid over the covered part of the canvas, so the last point lands on
          // scaleU and scaleV.
          tex = {float(c * float(scaleU / (gw - 1))), float(r * float(scaleV / (gh - 1)))};
          colour = {1, 1, 1, context.alpha};
          break;
        case 2:
          // Scales the stored coordinates in place, so repeated calls add up: with a scale of
          // 0.9375, a coordinate of 1 is about 0.879 after two calls.
          tex = {float(tex[0] * scaleU), float(tex[1] * scaleV)};
          break;
        case 3: {
          const float dx = float(c - double(cx)), dy = float(r - double(cy));
          // The turning angle grows with the square of t, so it vanishes at distance r0 from the
          // centre. Where it is 0 the point keeps its plain place, c / gw and r / gh. The sign of
          // a2 changes over time, which reverses the swirl.
          const float t = float(r0 - std::sqrt(double(dx) * dx + double(dy) * dy));
          const float a = float(double(a2) * t * t * k3);
          tex = {float((dx * std::cos(double(a)) - dy * std::sin(double(a)) + cx) * invW),
                 float((dx * std::sin(double(a)) + dy * std::cos(double(a)) + cy) * invH)};
          // The waves are sampled at the twisted coordinates, so the colours turn with the
          // picture.
          colour = wave.At(tex[0], tex[1]);
          break;
        }
        case 4: {
          const float ady = float(std::fabs(r - double(cy))), adx = float(std::fabs(c - double(cx)));
          const float d2 = float(double(adx) * adx + double(ady) * ady);
          // Darkens points less than 4 cells from the centre: a distance of 2 gives 0.5, the
          // centre itself 0. At 4 the formula reaches 1, so no edge shows.
          const float fade = d2 < 16 ? float(0.25 * std::sqrt(double(d2))) : 1.0f;
          // Avoids dividing by zero on the centre column, where u4 and v4 keep their last values.
          if (adx != 0) {
            const float i = float(1.0 / adx);
            const float ang = float(std::atan(double(ady) * i));
            u4 = float((2 * (double(a4) * ang + b4) + cy) * invW);
            v4 = float((2 * std::fabs(double(k4) * std::cos(double(ang)) * i) + cx) * invH);
          }
          tex = {u4, v4};
          colour = wave.At(u4, v4);
          // Alpha is left out, so the centre turns black and not transparent.
          for (int k = 0; k < 3; ++k) colour[size_t(k)] = float(double(colour[size_t(k)]) * fade);
          break;
        }
        // Style 5, as the range check has ruled out other values. The column sets the angle and
        // the row the radius, which bends the grid into rings around a moving centre.
        default: {
          const float a = float(z5 * (c + 0.07 * y5 + 0.09 * x5));
          tex = {float((hw + rho * std::cos(double(a)) + x5) * (0.25 / gw)),
                 float((hh + rho * std::sin(double(a)) + y5) * (0.25 / gh))};
          colour = wave.At(tex[0], tex[1]);
          break;
        }
      }
    }
  }
}

}  // namespace glozmu
