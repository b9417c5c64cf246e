// Drawing into a pixel plane: points, fuzzy circles, spline strokes, spectrum bars and the
// background blits. Positions outside the plane are skipped (negative ones too).
#pragma once

#include <cstdint>
#include <span>

#include "layers2d/move_list.h"
#include "math/key_list.h"

namespace glozmu {

// A plane's pixels as the drawing primitives see them.
struct PlaneView {
  uint32_t* pixels;
  uint32_t width;
  uint32_t height;
};
PlaneView ViewOf(MoveList& list);

void PutPixel(const PlaneView& plane, int32_t x, int32_t y, uint32_t colour);
// pixel = ((colour & 0xFEFEFEFF) + (pixel & 0xFEFEFEFF)) >> 1 in 32 bits: red is the exact
// average, the other bytes lose their lowest bit first and a carry out of alpha is lost.
void BlendPixel(const PlaneView& plane, int32_t x, int32_t y, uint32_t colour);
// Midpoint circle whose eight mirrored points are jittered by -3..4 pixels per step.
void FuzzyCircle(const PlaneView& plane, int32_t cx, int32_t cy, int32_t radius, uint32_t colour);
// Plots the middle part p (0..1) of a key spline's frame range, |z| jittered points per frame.
void DrawKeyCurve(const PlaneView& plane, const KeyList& keys, float p, uint32_t colour);

// An image of w x h words centred at (cx, cy), clipped to the plane.
enum class BlitMode : int32_t { kSolid = 0, kChroma = 1, kHalf = 2, kAdd = 3 };
void BlitImage(const PlaneView& plane, const uint32_t* image, int32_t w, int32_t h, int32_t cx, int32_t cy,
               BlitMode mode);

// Circles grow with the square of the amount and curves with its cube. Near these amounts one
// frame takes many seconds, so larger amounts are limited to them, with one warning.
constexpr int32_t kMaxCircleAmount = 4096;
constexpr int32_t kMaxCurveAmount = 256;

// Background blit, then style 0 (circles), 1 (curves), 10 (spectrum dots) or 11 (spectrum
// circles); other styles draw only the background. `levels` are the spectrum bands (512).
void DrawMoveListStyle(MoveList& list, uint32_t frame, int32_t style, int32_t amount, float speed,
                       std::span<const float> levels);

}  // namespace glozmu
