/*
 * Draws animated shapes straight into a plane's current buffer. A frame first blits the
 * background, then one style computes positions and colours from sines of the frame number and
 * passes them to the clipped primitives below. Circles and strokes scatter their points with
 * PlaneRandom, whose state all planes share, so the order and number of draws decide the later
 * scatter.
 */
#include "layers2d/move_list_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/rounding.h"
#include "core/warnings.h"
#include "layers2d/warp.h"
#include "math/vector_math.h"

namespace glozmu {
namespace {

// The styles run on timeline frames: the timeline's ten-digit pi.
constexpr double kPi = kTimelinePi;

// Only the low byte of each part is kept, so 256 becomes 0. The top byte stays 0, so plotted
// points carry alpha 0 and blended ones halve the alpha below them.
uint32_t Rgb(int64_t red, int64_t green, int64_t blue) {
  return uint32_t(red & 255) | uint32_t(green & 255) << 8 | uint32_t(blue & 255) << 16;
}

// A byte from a wave between -1 and 1: R((1 + wave) * 127.5).
int64_t WaveByte(double wave) { return RoundHalfEven((1.0 + wave) * 127.5); }

// Frame-based integer arguments wrap like the unsigned 32-bit products they are.
double U32(uint32_t value) { return double(float(value)); }

// Draws (2n + 1) squared circles with n half the amount: amount 4 gives 25, amounts 0 and 1 give
// one, and negative amounts give none.
void DrawCircles(const PlaneView& plane, uint32_t f, int32_t amount, double s) {
  const int32_t n = amount >> 1;
  const uint32_t w = plane.width, h = plane.height;
  for (int32_t i = -n; i <= n; ++i) {
    for (int32_t j = -n; j <= n; ++j) {
      // With the amount limited to 4096, i * j * 100 reaches at most 419,430,400 and fits in 32
      // bits.
      const double t = U32(f + uint32_t(i * j * 100));
      const uint32_t colour = Rgb(WaveByte(std::cos(t * kPi * s * 2)), WaveByte(std::sin(t * kPi * s * 1.5)),
                                  WaveByte(std::cos(t * kPi * s)));
      const int32_t x =
          int32_t(w >> 1) + RoundToInt32(double(w >> 3) * std::sin(U32(f + uint32_t(i * 100)) * kPi * s));
      const int32_t y =
          int32_t(h >> 1) + RoundToInt32(double(h >> 3) * std::cos(U32(f + uint32_t(j * 100)) * kPi * s));
      // The radius can drop slightly below zero when the first sine nears -1. FuzzyCircle then
      // draws nothing.
      const int32_t radius = RoundToInt32(double(w >> 1) * (1 + std::sin(t * kPi * s * 0.3)) +
                                          double(h >> 4) * std::cos(t * kPi * s * 0.5));
      FuzzyCircle(plane, x, y, radius, colour);
    }
  }
}

// Draws (2n + 1) squared strokes of 4n keys each, which is why the work grows with the cube of the
// amount.
void DrawCurves(const PlaneView& plane, uint32_t f, int32_t amount, double s) {
  const int32_t n = amount >> 1;
  if (n <= 0) return;
  const double w = plane.width, h = plane.height;
  const double w2 = plane.width >> 2, w1 = plane.width >> 1, h2 = plane.height >> 2, h1 = plane.height >> 1;
  KeyList keys;
  CreateKeyList(keys, 4 * n);
  for (int32_t i = -n; i <= n; ++i) {
    for (int32_t j = -n; j <= n; ++j) {
      // Resetting the count reuses the storage of the one key list for each stroke.
      keys.count = 0;
      const uint32_t ui = uint32_t(i), uj = uint32_t(j);
      for (int32_t m = 1; m <= 4 * n; ++m) {
        const uint32_t k = uint32_t(8 * m);
        // Keys sit 128 frames apart and wobble by at most 4, so neighbours stay at least 120
        // frames apart and in ascending order.
        const int32_t frame =
            int32_t(16 * k) + RoundToInt32(4 * std::sin(U32(k * ui * uj * 64 + f) * kPi * s));
        const float tension = float(0.6 + 0.25 * std::cos(U32(64 * k + f) * kPi * s));
        const float x = float(w1 + 1.5 * (w2 * std::sin(U32(128 * ui + f) * kPi * s) +
                                          w * std::cos(U32(k * uj * 64 + f) * kPi * (s + 0.002)) +
                                          w2 * kPi * (s + 0.0025) * std::sin(U32((k + ui + uj) * 30 + f)) +
                                          w1 * kPi * (s + 0.0015) * std::cos(U32((k + ui) * 40 + f))));
        const float y = float(h1 + 1.5 * (h2 * std::cos(U32(128 * uj + f) * kPi * s) +
                                          h * std::sin(U32(k * ui * 64 + f) * kPi * (s + 0.005)) +
                                          h1 * kPi * (s + 0.005) * std::sin(U32((k + ui + uj) * 20 + f)) +
                                          h2 * kPi * (s + 0.001) * std::cos(U32((k + uj) * 50 + f))));
        // The z of 3 is a point count: DrawKeyCurve plots that many jittered points per frame.
        AppendKey(keys, frame, tension, x, y, 3.0f);
      }
      // The tangents depend on the keys, so they are computed after the last key is in and before
      // the curve is evaluated.
      ComputeKeyTangents(keys);
      const uint32_t ij = ui * uj;
      const float p = float(0.75 + 0.25 * std::cos(U32(ij * 128 + f) * kPi * s));
      const uint32_t colour = Rgb(WaveByte(std::cos(U32(ij * 100 + f) * kPi * s * 2)),
                                  WaveByte(std::sin(U32(ij * 75 + f) * kPi * s * 1.5)),
                                  WaveByte(std::cos(U32(ij * 50 + f) * kPi * s)));
      DrawKeyCurve(plane, keys, p, colour);
    }
  }
}

// Styles 10 and 11. Fewer than two bars have no spacing to divide by and draw nothing.
void DrawSpectrum(const PlaneView& plane, uint32_t f, int32_t style, int32_t amount, double s,
                  std::span<const float> levels) {
  const int32_t n = std::min(amount, 512);
  if (n < 2 || levels.size() < 512) return;
  const int64_t w = plane.width, h = plane.height;
  for (int32_t k = 0; k < n; ++k) {
    // Spreads the bars over the 512 bands: the first bar reads band 0 and the last band 511, so
    // two bars show just the two ends.
    const float level = levels[size_t(RoundHalfEven(double(k) * 511 / (n - 1)))];
    const double l = level;
    // Brightness follows the level and is capped at 255. A level of 0 still gives 47 in style 10
    // and 30 in style 11, so silent bars stay visible.
    const int64_t v = std::min<int64_t>(
        std::llabs(style == 10 ? RoundHalfEven((l + 0.025) * 1888) : RoundHalfEven((l + 0.03333) * 888)),
        255);
    // Each wave term scales the brightness by 0.5 to 1, so no channel exceeds 255 and wraps in
    // Rgb.
    const uint32_t colour =
        Rgb(RoundHalfEven((std::cos((f + 0.11 * k) * kPi * s * 2) + 3) * double(v) * 0.25),
            RoundHalfEven((std::sin((f + 0.08 * k) * kPi * s * 1.5) + 3) * double(v) * 0.25),
            RoundHalfEven((std::cos((f + 0.23 * k) * kPi * s) + 3) * double(v) * 0.25));
    const int32_t x = RoundToInt32(double(k) * double(w - 1) / (n - 1));
    if (style == 10) {
      // Five dots per bar rise at different rates from different base rows. At height 256 and
      // level 0 they sit on rows 64, 42, 36, 28 and 25; dots that leave the plane are dropped.
      BlendPixel(plane, x, RoundToInt32(l * double(h - 1)) + int32_t(h >> 2), colour);
      BlendPixel(plane, x, RoundToInt32(l * double(3 * (h - 1))) + int32_t(h / 6), colour);
      BlendPixel(plane, x, RoundToInt32(l * double(4 * (h - 1))) + int32_t(h / 7), colour);
      BlendPixel(plane, x, RoundToInt32(l * double(6 * (h - 1))) + int32_t(h / 9), colour);
      BlendPixel(plane, x, RoundToInt32(l * double(7 * (h - 1))) + int32_t(h / 10), colour);
    } else {
      const int64_t radius = std::llabs(RoundHalfEven(l * double(h - 1) * 1.25)) + (w >> 5);
      FuzzyCircle(plane, x, int32_t(h >> 4) + RoundToInt32(l * double(3 * (h - 1))), int32_t(radius), colour);
    }
  }
}

}  // namespace

// The view borrows the buffer's memory. Take a new one after the plane's buffers are exchanged or
// reassigned.
PlaneView ViewOf(MoveList& list) { return PlaneView{list.currentBuffer.data(), list.width, list.height}; }

void PutPixel(const PlaneView& plane, int32_t x, int32_t y, uint32_t colour) {
  // A negative coordinate becomes a huge unsigned number, so one comparison per axis rejects both
  // sides.
  if (uint32_t(x) >= plane.width || uint32_t(y) >= plane.height) return;
  plane.pixels[size_t(y) * plane.width + uint32_t(x)] = colour;
}

void BlendPixel(const PlaneView& plane, int32_t x, int32_t y, uint32_t colour) {
  if (uint32_t(x) >= plane.width || uint32_t(y) >= plane.height) return;
  uint32_t& pixel = plane.pixels[size_t(y) * plane.width + uint32_t(x)];
  // The cleared low bits keep the shift from pushing a bit of one byte into the byte below, and
  // leave room for the carry out of each lower sum.
  pixel = ((colour & 0xFEFEFEFFu) + (pixel & 0xFEFEFEFFu)) >> 1;
}

// Walks one eighth of the circle from (0, -radius) to the diagonal and mirrors it. Radius 3 visits
// (0, -3), (1, -3) and (2, -2). The sign of d decides whether y moves with x. All eight mirrored
// points of a step share one jitter, and radius 0 still makes one step.
void FuzzyCircle(const PlaneView& plane, int32_t cx, int32_t cy, int32_t radius, uint32_t colour) {
  int64_t x = 0, y = -int64_t(radius), d = 3 - 2 * int64_t(radius);
  while (-y >= x) {
    const int32_t jx = int32_t(PlaneRandom() & 7) - 3;
    const int32_t jy = int32_t(PlaneRandom() & 7) - 3;
    const int32_t u = int32_t(x + jx), v = int32_t(y + jy);
    BlendPixel(plane, cx + u, cy + v, colour);
    BlendPixel(plane, cx - u, cy + v, colour);
    BlendPixel(plane, cx + u, cy - v, colour);
    BlendPixel(plane, cx - u, cy - v, colour);
    BlendPixel(plane, cx + v, cy + u, colour);
    BlendPixel(plane, cx - v, cy + u, colour);
    BlendPixel(plane, cx + v, cy - u, colour);
    BlendPixel(plane, cx - v, cy - u, colour);
    if (d >= 0) {
      y += 1;
      d += 4 * (x + y) + 6;
    } else {
      d += 4 * x + 6;
    }
    x += 1;
  }
}

void DrawKeyCurve(const PlaneView& plane, const KeyList& keys, float p, uint32_t colour) {
  if (keys.count < 1) return;
  // Maps p to the share q that trims both ends equally. For keys from frame 0 to 400, p = 0.5
  // gives q = 0.75 and frames 100 to 300; p = 1 gives the whole range and p = 0 just the middle
  // frame.
  const float q = std::clamp(float(0.5 * p + 0.5), 0.5f, 1.0f);
  const double f0 = keys.items[0].frame, f1 = keys.items[size_t(keys.count - 1)].frame;
  const int64_t start = RoundHalfEven(f1 * (1 - q) + f0 * q);
  const int64_t end = RoundHalfEven(f1 * q + f0 * (1 - q));
  Vec3 point;
  for (int64_t t = start; t <= end; ++t) {
    EvaluateKeySpline(keys, int32_t(t), point);
    const int64_t repeats = std::llabs(RoundHalfEven(point.z));
    for (int64_t r = 0; r < repeats; ++r) {
      // The jitter runs from -1 to 2.
      const int32_t jx = int32_t(PlaneRandom() & 3) - 1;
      const int32_t jy = int32_t(PlaneRandom() & 3) - 1;
      PutPixel(plane, int32_t(RoundHalfEven(point.x)) + jx, int32_t(RoundHalfEven(point.y)) + jy, colour);
    }
  }
}

void BlitImage(const PlaneView& plane, const uint32_t* image, int32_t w, int32_t h, int32_t cx, int32_t cy,
               BlitMode mode) {
  const int64_t left = int64_t(cx) - w / 2, top = int64_t(cy) - h / 2;
  // Clips the rectangle in 64 bits, then starts reading at the matching source pixel. A 100 wide
  // image centred at x = 20 has its left edge at -30, so each row starts at source column 30.
  const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + w, plane.width);
  const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + h, plane.height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* src = image + size_t(y - top) * size_t(w) + size_t(x0 - left);
    uint32_t* dst = plane.pixels + size_t(y) * plane.width + size_t(x0);
    const uint32_t count = uint32_t(x1 - x0);
    if (mode == BlitMode::kAdd) {
      AddPixelsFast(src, dst, count);
      continue;
    }
    for (uint32_t i = 0; i < count; ++i) {
      if (mode == BlitMode::kSolid) dst[i] = src[i];
      // The test looks at the whole word, so with the background's alpha of 0 a black pixel counts
      // as transparent.
      if (mode == BlitMode::kChroma && src[i] != 0) dst[i] = src[i];
      if (mode == BlitMode::kHalf && src[i] != 0)
        dst[i] = ((src[i] & 0xFEFEFEFFu) + (dst[i] & 0xFEFEFEFFu)) >> 1;
    }
  }
}

void DrawMoveListStyle(MoveList& list, uint32_t frame, int32_t style, int32_t amount, float speed,
                       std::span<const float> levels) {
  const PlaneView plane = ViewOf(list);
  const double f = frame, s = speed;
  if (!list.image.empty()) {
    // The centre swings between 0 and the image's own width, whatever the plane's size; the
    // vertical swing runs at another rate.
    const int32_t cx =
        (list.imageWidth >> 1) + RoundToInt32(list.imageWidth * 0.5 * std::sin(f * kPi * s * 0.5));
    const int32_t cy =
        (list.imageHeight >> 1) + RoundToInt32(list.imageHeight * 0.5 * std::sin(f * kPi * s * 0.8));
    BlitImage(plane, list.image.data(), list.imageWidth, list.imageHeight, cx, cy,
              BlitMode(std::clamp(list.blitMode, 0, 3)));
  }
  // Called only for the style being drawn, so other styles never warn. The flag is shared by all
  // planes and holds until the lists are reset.
  const auto limited = [&](int32_t limit) {
    if (amount <= limit) return amount;
    if (!gMoveLists.amountWarned)
      Warn("plane %s: RENDER2PIC amount %d of style %d limited to %d", list.name.c_str(), amount, style,
           limit);
    gMoveLists.amountWarned = true;
    return limit;
  };
  if (style == 0) DrawCircles(plane, frame, limited(kMaxCircleAmount), s);
  if (style == 1) DrawCurves(plane, frame, limited(kMaxCurveAmount), s);
  if (style == 10 || style == 11) DrawSpectrum(plane, frame, style, amount, s, levels);
}

}  // namespace glozmu
