// Neighbourhood filters: each pixel from the 3 x 3 pixels around it (wrapped) in a copy of the
// source in layer 5, so that filtering a layer in place reads only unfiltered pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"

namespace glozmu {
namespace {

// The nine values of one channel, row above first: TL T TR / L C R / BL B BR.
struct Neighbours {
  int tl, t, tr, l, c, r, bl, b, br;
};

template <typename Filter>
void EachNeighbourhood(int32_t source, int32_t destination, Filter filter) {
  const TextureLayers& layers = gTextureGenerator.layers;
  CopyLayer(source, kScratchLayer);
  const uint8_t* s = LayerPixels(kScratchLayer);
  uint8_t* out = LayerPixels(destination);
  const size_t row = size_t(layers.width) * 3;
  // Channel byte i of the row at offsets left / right of it; wrapped at the row's ends.
  const auto at = [&](const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t left, size_t i,
                      size_t right) {
    return uint8_t(filter(Neighbours{up[left], up[i], up[right], mid[left], mid[i], mid[right], down[left],
                                     down[i], down[right]}));
  };
  for (uint32_t y = 0; y < uint32_t(layers.height); ++y) {
    const uint8_t* up = s + ((y - 1) & layers.maskY) * row;
    const uint8_t* mid = s + y * row;
    const uint8_t* down = s + ((y + 1) & layers.maskY) * row;
    uint8_t* o = out + y * row;
    for (size_t x : {size_t(0), size_t(layers.maskX)}) {
      const size_t left = ((x - 1) & layers.maskX) * 3, right = ((x + 1) & layers.maskX) * 3;
      for (size_t c = 0; c < 3; ++c) o[x * 3 + c] = at(up, mid, down, left + c, x * 3 + c, right + c);
    }
    // Inside the row the neighbours are three bytes away: one plain loop the compiler vectorises.
    for (size_t i = 3; i + 3 < row; ++i) o[i] = at(up, mid, down, i - 3, i, i + 3);
  }
}

int Min(int a, int b) { return a < b ? a : b; }
int Max(int a, int b) { return a < b ? b : a; }

// The 5th largest of nine: a median network of 19 exchanges.
int MedianOfNine(const Neighbours& n) {
  int p[9] = {n.tl, n.t, n.tr, n.l, n.c, n.r, n.bl, n.b, n.br};
  const auto sort = [&p](int a, int b) {
    const int lo = Min(p[a], p[b]), hi = Max(p[a], p[b]);
    p[a] = lo;
    p[b] = hi;
  };
  sort(1, 2), sort(4, 5), sort(7, 8), sort(0, 1), sort(3, 4), sort(6, 7), sort(1, 2), sort(4, 5), sort(7, 8);
  sort(0, 3), sort(5, 8), sort(4, 7), sort(3, 6), sort(1, 4), sort(2, 5), sort(4, 7), sort(4, 2), sort(6, 4);
  sort(4, 2);
  return p[4];
}

// min(IntSqrt(n), 255): Newton's iteration never ends below the integer root, so from 256^2 on
// it is 255; below that, a table.
uint8_t EdgeLength(uint32_t n) {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(65536);
    for (uint32_t i = 0; i < t.size(); ++i) t[i] = uint8_t(std::min<uint32_t>(IntSqrt(i), 255));
    return t;
  }();
  return n < table.size() ? table[n] : 255;
}

}  // namespace

void Blur(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    return (n.tl + 2 * n.t + n.tr + 2 * n.l + 4 * n.c + 2 * n.r + n.bl + 2 * n.b + n.br) >> 4;
  });
}

void Sharpen(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    return std::clamp(((5 * n.c) >> 1) - ((n.tl + n.tr + n.bl + n.br) >> 3) - ((n.l + n.r + n.t + n.b) >> 2),
                      0, 255);
  });
}

void EdgeVertical(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    return std::min(2 * std::abs((n.tl + 2 * n.t + n.tr) - (n.bl + 2 * n.b + n.br)), 255);
  });
}

void EdgeHorizontal(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    return std::min(2 * std::abs((n.tl + 2 * n.l + n.bl) - (n.tr + 2 * n.r + n.br)), 255);
  });
}

void EdgeMagnitude(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    // Both gradients are offset by 128 before squaring: a flat layer gives 181, not 0.
    const int gx = (n.tr + n.r + n.br) - (n.tl + n.l + n.bl) + 128;
    const int gy = (n.bl + n.b + n.br) - (n.tl + n.t + n.tr) + 128;
    return EdgeLength(uint32_t(gx * gx + gy * gy));
  });
}

void GradientAngle(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    const int h = (n.tl + 2 * n.l + n.bl) - (n.tr + 2 * n.r + n.br);
    const int v = (n.tl + 2 * n.t + n.tr) - (n.bl + 2 * n.b + n.br);
    if (h == 0) return v >= 1 ? 196 : v == 0 ? 128 : 64;
    const float a = float(std::atan(double(v) / h));
    // 40.58451049 = 127.5 / pi: the left half-plane maps to 192-255 and 0-63, the right to 64-191.
    return h < 0 ? TruncInt(a * 40.58451049) & 255 : TruncInt(a * 40.58451049 + 127.5) & 255;
  });
}

void Median(int32_t source, int32_t destination) { EachNeighbourhood(source, destination, MedianOfNine); }

void Erode(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    return Min(Min(Min(n.tl, n.t), Min(n.tr, n.l)), Min(Min(n.c, n.r), Min(Min(n.bl, n.b), n.br)));
  });
}

void Dilate(int32_t source, int32_t destination) {
  EachNeighbourhood(source, destination, [](const Neighbours& n) {
    return Max(Max(Max(n.tl, n.t), Max(n.tr, n.l)), Max(Max(n.c, n.r), Max(Max(n.bl, n.b), n.br)));
  });
}

void BlurHorizontal(int32_t source, int32_t destination, int32_t radius) {
  const TextureLayers& l = gTextureGenerator.layers;
  // Radii beyond 65,535 would overflow the weights. A negative radius sums over no offsets: black
  // (at -1 also, where the divisor (n + 1)^2 would be 0).
  const int64_t n = std::min(radius, 65535);
  // Weight n + 1 - |k| at offset k; offsets that wrap onto the same column add up.
  std::vector<int64_t> weights(size_t(l.width), 0);
  for (int64_t k = -n; k <= n; ++k) weights[size_t(uint64_t(k) & l.maskX)] += n + 1 - std::abs(k);
  std::vector<std::pair<uint32_t, int64_t>> taps;
  for (uint32_t offset = 0; offset < uint32_t(l.width); ++offset)
    if (weights[offset] != 0) taps.emplace_back(offset, weights[offset]);
  const int64_t divisor = n == -1 ? 1 : (n + 1) * (n + 1);
  CopyLayer(source, kScratchLayer);
  const uint8_t* s = LayerPixels(kScratchLayer);
  uint8_t* out = LayerPixels(destination);
  const size_t row = size_t(l.width) * 3;
  for (uint32_t y = 0; y < uint32_t(l.height); ++y)
    for (uint32_t x = 0; x < uint32_t(l.width); ++x)
      for (size_t c = 0; c < 3; ++c) {
        int64_t sum = 0;
        for (const auto& [offset, weight] : taps)
          sum += weight * s[y * row + ((x + offset) & l.maskX) * 3 + c];
        out[y * row + x * 3 + c] = uint8_t(sum / divisor);
      }
}

void MirrorBlend(int32_t source, int32_t destination, int32_t radius) {
  const TextureLayers& l = gTextureGenerator.layers;
  CopyLayer(source, kScratchLayer);
  const int32_t halfW = l.width / 2, halfH = l.height / 2;
  const int64_t r0 = int64_t(halfW) - radius;
  const float g = float(double(r0) * double(r0));
  const float h = float(double(halfW) * halfH - g);
  const float e = h == 0 ? 75000.0f : float(0.75 / h);
  const int32_t w1 = l.width - 1, h1 = l.height - 1;
  for (int32_t y = 0; y < l.height; ++y)
    for (int32_t x = 0; x < l.width; ++x) {
      const int64_t dx = x - halfW, dy = y - halfH;
      float m = float(double(dx * dx + dy * dy) - g);
      if (m <= 0) continue;  // inside the circle the destination keeps what it holds
      m = float(double(m) * e);
      float wc, wm;
      if (m > 0.75) {
        wc = wm = 0.25f;
      } else {
        wc = float(1.0 - m);
        wm = float(double(m) * 0.333333);
      }
      const uint8_t* s = LayerPixel(kScratchLayer, uint32_t(x), uint32_t(y));
      const uint8_t* mirrorX = LayerPixel(kScratchLayer, uint32_t(w1 - x), uint32_t(y));
      const uint8_t* mirrorXY = LayerPixel(kScratchLayer, uint32_t(w1 - x), uint32_t(h1 - y));
      const uint8_t* mirrorY = LayerPixel(kScratchLayer, uint32_t(x), uint32_t(h1 - y));
      uint8_t* out = LayerPixel(destination, uint32_t(x), uint32_t(y));
      for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(TruncInt(wm * double(mirrorX[c] + mirrorXY[c] + mirrorY[c]) + wc * double(s[c])));
    }
}

}  // namespace glozmu
