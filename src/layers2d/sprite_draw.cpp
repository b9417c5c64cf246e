/*
 * Draws one textured sprite through fixed-function OpenGL as a quad, a coloured grid, a mirrored
 * tiling of either, or a disc. Each entry point evaluates the position spline at the frame, then
 * emits vertices between BeginSpriteFrame and EndSpriteFrame. Those vertices are centred on the
 * origin, because the modelview matrix carries the translation and rotation. The caller's current
 * alpha, saved at the start, sets the opacity of quads and discs, while grids bring their own. A
 * GL context must be current.
 */
#include "layers2d/sprite_draw.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/warnings.h"
#include "math/vector_math.h"

namespace glozmu {
namespace {

// Where one sprite (or one tiled copy of it) is drawn.
struct Placement {
  float x, y, angle;
  float width, height;
  bool mirrorX, mirrorY;
  int32_t colourFrame;  // the frame the corner colours are evaluated at
};

// The spline's third component is the rotation in degrees, as it goes to glRotatef; it is not a
// depth.
Placement PlacementAt(const Sprite& sprite, uint32_t frame) {
  Vec3 p;
  EvaluateKeySpline(sprite.position, int32_t(frame), p);
  return Placement{p.x,           p.y, p.z, sprite.width, sprite.height, sprite.mirrorX, sprite.mirrorY,
                   int32_t(frame)};
}

// The frame around every drawing: state saved, texture bound, 2D projection, placement.
struct SpriteFrame {
  // The caller's request, not a queried state: EndSpriteFrame acts on this flag alone.
  bool depth;
  bool lighting;
  bool texturing;
  GLint matrixMode;
  GLfloat colour[4];
  bool frontFlipped;
};

// Must be paired with EndSpriteFrame, which pops the two matrices pushed here. The queries come
// before the changes, or the saved values would be the sprite's own.
SpriteFrame BeginSpriteFrame(const Sprite& sprite, const Placement& at, bool depth) {
  SpriteFrame f{};
  f.depth = depth;
  if (!depth) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  f.lighting = glIsEnabled(GL_LIGHTING);
  f.texturing = glIsEnabled(GL_TEXTURE_2D);
  glGetIntegerv(GL_MATRIX_MODE, &f.matrixMode);
  glGetFloatv(GL_CURRENT_COLOR, f.colour);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glBindTexture(GL_TEXTURE_2D, sprite.texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(sprite.textureMode));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0, 1.3333, 0, 1);
  // One mirror turns the winding around; clockwise fronts keep the picture from being culled.
  f.frontFlipped = at.mirrorX != at.mirrorY;
  // Two mirrors together equal a half turn and keep the winding, so only unequal flags need the
  // swap.
  if (f.frontFlipped) glFrontFace(GL_CW);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(at.x, at.y, 0.0f);
  glRotatef(at.angle, 0.0f, 0.0f, 1.0f);
  return f;
}

// Undoes the pushes in reverse: modelview is still the current matrix mode, so its pop comes
// first. The caller's matrix mode is put back only after both pops.
void EndSpriteFrame(const SpriteFrame& f) {
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  if (f.frontFlipped) glFrontFace(GL_CCW);
  glColor4fv(f.colour);
  glMatrixMode(GLenum(f.matrixMode));
  if (f.lighting) glEnable(GL_LIGHTING);
  if (!f.texturing) glDisable(GL_TEXTURE_2D);
  if (!f.depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }
}

// Must run before the vertex it colours, since glVertex takes the colour current at that moment.
// The spline gives three components, so alpha comes separately.
void CornerColour(const Sprite& sprite, int corner, int32_t frame, float alpha) {
  Vec3 c;
  EvaluateKeySpline(sprite.cornerColours[size_t(corner)], frame, c);
  glColor4f(c.x, c.y, c.z, alpha);
}

// A negative half extent moves the vertices across the centre while their texture coordinates and
// colours stay attached, which flips the picture.
float Mirror(bool flag) { return flag ? -1.0f : 1.0f; }

// Unmirrored, corners 0 to 3 run counterclockwise from the bottom left. Texture t is 1 at the
// bottom edge, so the first texel row appears at the top.
void QuadBody(const Sprite& sprite, const Placement& at, float alpha) {
  const float hw = float(Mirror(at.mirrorX) * at.width * 0.5),
              hh = float(Mirror(at.mirrorY) * at.height * 0.5);
  glBegin(GL_QUADS);
  CornerColour(sprite, 0, at.colourFrame, alpha);
  glTexCoord2f(0, 1);
  glVertex2f(-hw, -hh);
  CornerColour(sprite, 1, at.colourFrame, alpha);
  glTexCoord2f(1, 1);
  glVertex2f(hw, -hh);
  CornerColour(sprite, 2, at.colourFrame, alpha);
  glTexCoord2f(1, 0);
  glVertex2f(hw, hh);
  CornerColour(sprite, 3, at.colourFrame, alpha);
  glTexCoord2f(0, 0);
  glVertex2f(-hw, hh);
  glEnd();
}

void GridPoint(const Sprite& sprite, int32_t point, float x, float y) {
  glColor4fv(sprite.gridColours[size_t(point)].data());
  glTexCoord2fv(sprite.gridTexCoords[size_t(point)].data());
  glVertex2f(x, y);
}

// Needs at least two points each way, which HasGrid ensures; one point would divide by zero here.
// Five columns give du = 0.25, so c = 4 lands on +0.5 * w. Row 0 is the top edge.
void GridBody(const Sprite& sprite, const Placement& at) {
  const int32_t gw = sprite.gridWidth, gh = sprite.gridHeight;
  const float du = float(1.0 / (gw - 1)), dv = float(1.0 / (gh - 1));
  const float w = Mirror(at.mirrorX) * at.width, h = Mirror(at.mirrorY) * at.height;
  if (!sprite.exploding) {
    for (int32_t r = 0; r + 1 < gh; ++r) {
      glBegin(GL_QUAD_STRIP);
      for (int32_t c = 0; c < gw; ++c) {
        const float x = float((c * du - 0.5) * w);
        GridPoint(sprite, r * gw + c, x, float((0.5 - r * dv) * h));
        GridPoint(sprite, (r + 1) * gw + c, x, float((0.5 - (r + 1) * dv) * h));
      }
      glEnd();
    }
    return;
  }
  // Exploding cells turn separately, and squash can go negative and reverse their winding: an
  // angle of 3.14 gives cos(2.09), about -0.5. Culling would drop such cells. The switch stays
  // outside glBegin and glEnd, where glDisable is not allowed.
  const bool culling = glIsEnabled(GL_CULL_FACE);
  glDisable(GL_CULL_FACE);
  // Half a cell, with hy pointing down because rows descend. With h = 1 and five rows, hy is
  // -0.125 and an unmoved top cell is centred at 0.375.
  const float hx = float(w * du * 0.5), hy = float(-h * dv * 0.5);
  glBegin(GL_QUADS);
  for (int32_t r = 0; r + 1 < gh; ++r) {
    for (int32_t c = 0; c + 1 < gw; ++c) {
      // A cell moves by the offset of its top-left point. x and y are fractions of the sprite's
      // size, with positive y downwards before mirroring; z is an angle in radians.
      const Vec3 o = sprite.gridOffsets[size_t(r * gw + c)];
      const float cx = float((o.x + c * du - 0.5) * w + hx);
      const float cy = float((0.5 - r * dv - o.y) * h + hy);
      const double ca = std::cos(double(o.z)), sa = std::sin(double(o.z)), squash = std::cos(0.666 * o.z);
      const auto corner = [&](int32_t point, float px, float py) {
        GridPoint(sprite, point, float(cx + px * ca - py * sa), float(cy + (px * sa + py * ca) * squash));
      };
      corner(r * gw + c, -hx, -hy);
      corner((r + 1) * gw + c, -hx, hy);
      corner((r + 1) * gw + c + 1, hx, hy);
      corner(r * gw + c + 1, hx, -hy);
    }
  }
  glEnd();
  if (culling) glEnable(GL_CULL_FACE);
}

// Negative sizes become 0 before the cast, which would otherwise turn -1 into a huge count. All
// three arrays must cover the grid, even when the offsets will not be read.
bool HasGrid(const Sprite& sprite) {
  const size_t points = size_t(std::max(sprite.gridWidth, 0)) * size_t(std::max(sprite.gridHeight, 0));
  return sprite.gridWidth >= 2 && sprite.gridHeight >= 2 && sprite.gridColours.size() >= points &&
         sprite.gridTexCoords.size() >= points && sprite.gridOffsets.size() >= points;
}

void DrawPlaced(const Sprite& sprite, const Placement& at, bool depth, bool useGrid) {
  const SpriteFrame f = BeginSpriteFrame(sprite, at, depth);
  if (useGrid && HasGrid(sprite))
    GridBody(sprite, at);
  else
    QuadBody(sprite, at, f.colour[3]);
  EndSpriteFrame(f);
}

// The flag is shared by all sprites and by both the tiled and disc styles, so while it is set
// further excesses are limited silently.
uint32_t LimitedPatterns(const Sprite& sprite, uint32_t patterns, uint32_t limit) {
  if (patterns <= limit) return patterns;
  if (!gSprites.patternsWarned)
    Warn("sprite %s: RENDER patterns %u limited to %u", sprite.name.c_str(), patterns, limit);
  gSprites.patternsWarned = true;
  return limit;
}

}  // namespace

void DrawSpriteQuad(const Sprite& sprite, uint32_t frame, bool depth) {
  DrawPlaced(sprite, PlacementAt(sprite, frame), depth, false);
}

void DrawSpriteGrid(const Sprite& sprite, uint32_t frame, bool depth) {
  DrawPlaced(sprite, PlacementAt(sprite, frame), depth, true);
}

void DrawSpriteTiled(const Sprite& sprite, uint32_t frame, bool depth, uint32_t patterns, bool useGrid) {
  const Placement whole = PlacementAt(sprite, frame);
  if (patterns < 2) {
    DrawPlaced(sprite, whole, depth, useGrid);
    return;
  }
  patterns = LimitedPatterns(sprite, patterns, kMaxTilePatterns);
  const float left = float(whole.x - sprite.width * 0.5), bottom = float(whole.y - sprite.height * 0.5);
  const float tw = float(double(sprite.width) / patterns), th = float(double(sprite.height) / patterns);
  for (uint32_t i = 0; i < patterns; ++i) {
    for (uint32_t j = 0; j < patterns; ++j) {
      // Two patterns over width 1 centred at 0.5 give centres 0.25 and 0.75. Neighbours have
      // opposite mirror flags, so the same texture edge meets at each seam. The angle turns each
      // copy about its own centre, not the whole tiling, and corner colours come from frame 0.
      const Placement copy{float(left + i * tw + tw * 0.5),
                           float(bottom + j * th + th * 0.5),
                           whole.angle,
                           tw,
                           th,
                           sprite.mirrorX != (i % 2 == 1),
                           sprite.mirrorY != (j % 2 == 1),
                           0};
      DrawPlaced(sprite, copy, depth, useGrid);
    }
  }
}

void DrawSpriteDisc(const Sprite& sprite, uint32_t frame, bool depth, uint32_t patterns, float speed,
                    float scaling) {
  if (patterns == 0) return;
  const Placement at = PlacementAt(sprite, frame);
  const SpriteFrame f = BeginSpriteFrame(sprite, at, depth);
  // A multiple of 12 keeps n / 2 and n / 4 exact and makes i % 3 equal at 0 and n, so the ring
  // closes with matching colour and texture coordinates. The limit also keeps the int32_t products
  // below in range.
  const int32_t n = int32_t(12 * LimitedPatterns(sprite, patterns, kMaxDiscPatterns));
  const double k = scaling;
  const float theta = float(double(speed) * double(frame) * kTimelinePi);
  const double th = theta;
  const float hw = float(Mirror(at.mirrorX) * at.width * 0.5),
              hh = float(Mirror(at.mirrorY) * at.height * 0.5);
  const int32_t frame32 = int32_t(frame);
  const float alpha = f.colour[3];
  // Point 0 is at the bottom and rising i runs clockwise when unmirrored: with n = 12, i = 3 is
  // the left end. Ring texture coordinates stay within 0..1 for scaling from 0 to 0.5.
  const auto ring = [&](int32_t i) {
    const double phi = i * kTimelinePi / (n / 2);
    switch (i % 3) {
      case 0:
        CornerColour(sprite, 1, frame32, alpha);
        glTexCoord2f(float(1 - k * (1 + std::sin(1.5 * th))), float(1 - k * (1 + std::sin(1.2 * th))));
        break;
      case 1:
        CornerColour(sprite, 2, frame32, alpha);
        glTexCoord2f(float(1 - k * (1 + std::sin(1.1 * th))), float(k * (1 + std::cos(0.8 * th))));
        break;
      default:
        CornerColour(sprite, 3, frame32, alpha);
        glTexCoord2f(float(k * (1 + std::cos(2.5 * th))), float(k * (1 + std::cos(2.2 * th))));
        break;
    }
    glVertex2f(float(-hw * std::sin(phi)), float(-hh * std::cos(phi)));
  };
  const auto fanStart = [&](float x, float y, bool centre) {
    glBegin(GL_TRIANGLE_FAN);
    CornerColour(sprite, 0, frame32, alpha);
    if (centre)
      glTexCoord2f(float(k * (1 + std::cos(1.9 * th))), float(1 - k * (1 + std::sin(0.9 * th))));
    else
      glTexCoord2f(float(4 * k * (1 + std::cos(3.3 * th))), float(1 - 4 * k * (1 + std::sin(3.1 * th))));
    glVertex2f(x, y);
  };
  fanStart(0, 0, true);
  // Counts down so that the triangles around the centre wind counterclockwise.
  for (int32_t i = n; i >= 0; --i) ring(i);
  glEnd();
  const float corners[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
  for (int32_t q = 0; q < 4; ++q) {
    fanStart(corners[q][0], corners[q][1], false);
    // Counts up, because the hub now lies outside the ellipse and the winding would otherwise
    // reverse. Both ends are included: with n = 12 the fans cover 0..3, 3..6, 6..9 and 9..12,
    // leaving no gap.
    for (int32_t i = q * n / 4; i <= (q + 1) * n / 4; ++i) ring(i);
    glEnd();
  }
  EndSpriteFrame(f);
}

}  // namespace glozmu
