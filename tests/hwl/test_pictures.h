// Synthetic pictures for the codec's tests and benchmarks: smooth gradients, hard edges, fine
// stripes and a little noise, so that every band of the transform carries something.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace glozmu {

struct TestPicture {
  int32_t width = 0, height = 0;
  bool colour = false;
  std::vector<uint8_t> pixels;  // grey, or R, G, B
};

inline TestPicture MakeTestPicture(int32_t width, int32_t height, bool colour, uint32_t seed = 1) {
  TestPicture p{width, height, colour, {}};
  const int32_t channels = colour ? 3 : 1;
  p.pixels.resize(size_t(width) * height * channels);
  uint32_t state = seed * 2654435761u + 1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      const double dx = u - 0.6, dy = v - 0.4;
      const bool disc = dx * dx + dy * dy < 0.06;
      const bool stripes = u < 0.3 && v > 0.6 && (x / 2) % 2 == 0;
      for (int32_t c = 0; c < channels; ++c) {
        state = state * 1664525u + 1013904223u;
        double value = 40 + 150 * u * (c + 1) / channels + 50 * std::sin(6 * v + c);
        if (disc) value = 220 - 60 * c;
        if (stripes) value = 30;
        value += double(state >> 29) - 3.5;  // noise of +-4
        p.pixels[(size_t(y) * width + x) * channels + c] = uint8_t(std::clamp(value, 0.0, 255.0));
      }
    }
  }
  return p;
}

// Peak signal-to-noise ratio in dB between two buffers of equal size (infinite when equal).
inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  if (sum == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// The decoder's B, G, R, 0 (or grey) output as the picture's own layout.
inline std::vector<uint8_t> DecodedAsPicture(const std::vector<uint8_t>& decoded, bool colour) {
  if (!colour) return decoded;
  std::vector<uint8_t> rgb;
  rgb.reserve(decoded.size() / 4 * 3);
  for (size_t i = 0; i + 3 < decoded.size(); i += 4) {
    rgb.push_back(decoded[i + 2]);
    rgb.push_back(decoded[i + 1]);
    rgb.push_back(decoded[i]);
  }
  return rgb;
}

}  // namespace glozmu
