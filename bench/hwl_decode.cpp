// Wavelet image decoding against libpng decoding the same 1024 x 1024 colour picture stored as PNG,
// in the same run (the decoder runs at load time for every picture of a production), and the
// encoder's rate-distortion: PSNR and size at three qualities for two pictures.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hwl/hwl_encoder.h"
#include "hwl/hwl_image.h"
#include "hwl/test_pictures.h"
#include "support/bench_report.h"

namespace glozmu {
namespace {

constexpr int32_t kSide = 1024;

// A second kind of picture: smooth shading, rings and sharp diagonal edges, no noise.
TestPicture MakeRingsPicture(int32_t width, int32_t height) {
  // Three bytes per pixel, rows packed without padding. The size_t cast comes first so that the
  // product is not computed in 32 bits.
  TestPicture p{width, height, true, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Distance from a centre at 40% of the width and 55% of the height; it drives both the rings
      // in red and the falloff in blue.
      const double dx = x - width * 0.4, dy = y - height * 0.55, d = std::sqrt(dx * dx + dy * dy);
      // Diagonal bands 64 pixels wide: x + y = 63 is in a band, 64 is out and 128 is in again.
      const bool band = ((x + y) / 64) % 2 == 0;
      uint8_t* px = &p.pixels[(size_t(y) * width + x) * 3];
      // Stays within 7 to 247, so the cast needs no clamp.
      px[0] = uint8_t(127 + 120 * std::sin(d / 9.0));
      // Inside a band green falls with y from 200 to 51, outside it rises with x from 40 to 159;
      // the jump between the two makes the sharp edges.
      px[1] = uint8_t(band ? 200 - y * 150 / height : 40 + x * 120 / width);
      // The clamp matters here: beyond a distance of 637.5 the value turns negative, and the far
      // corners of a 1024 picture lie past that.
      px[2] = uint8_t(std::clamp(255 - d * 0.4, 0.0, 255.0));
    }
  return p;
}

// Both pictures are built on the first call and kept, so the returned references stay valid for
// the whole run. 0 selects the noisy picture, any other value the rings.
const TestPicture& Picture(int which) {
  static const TestPicture noisy = MakeTestPicture(kSide, kSide, true);
  static const TestPicture rings = MakeRingsPicture(kSide, kSide);
  return which == 0 ? noisy : rings;
}

std::vector<uint8_t> Encode(const TestPicture& p, int32_t quality) {
  HwlEncodeOptions options;
  options.quality = quality;
  return EncodeHwlImage(p.pixels.data(), p.width, p.height, p.colour, options, nullptr);
}

std::vector<uint8_t> ToPng(const TestPicture& p) {
  png_image image;
  // libpng's simplified API expects a zeroed structure with the version set before its first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(p.width);
  image.height = png_uint_32(p.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed; the second call writes the file and
  // updates size to the bytes used, to which the vector is then trimmed.
  png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, p.pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

void BM_HwlDecodeColour1024(benchmark::State& state) {
  // Encoded before the loop, so only decoding is timed.
  const std::vector<uint8_t> file = Encode(Picture(0), 75);
  for (auto _ : state) {
    HwlImage image = DecodeHwlImage(std::span<const uint8_t>(file));
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_HwlDecodeColour1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reference: libpng's own decoding of the same picture, to RGB rows.
void BM_PngDecodeColour1024(benchmark::State& state) {
  const std::vector<uint8_t> file = ToPng(Picture(0));
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    // Must come after the begin call, which fills in the format found in the file, and before the
    // finish call, which converts to the format set here.
    image.format = PNG_FORMAT_RGB;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_PngDecodeColour1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The timed part is the encoding; decoding and PSNR follow outside the loop, on the file from the
// last pass.
void BM_EncodeRateDistortion(benchmark::State& state) {
  const TestPicture& picture = Picture(int(state.range(0)));
  const int32_t quality = int32_t(state.range(1));
  std::vector<uint8_t> file;
  for (auto _ : state) file = Encode(picture, quality);
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(file));
  state.counters["psnr_db"] = Psnr(picture.pixels, DecodedAsPicture(image.pixels, true));
  state.counters["file_bytes"] = double(file.size());
  // For the 1,048,576 pixels here, a file of 262,144 bytes gives 2.0 bits per pixel, against 24
  // uncompressed.
  state.counters["bits_per_pixel"] = 8.0 * double(file.size()) / (double(kSide) * kSide);
  state.SetLabel(std::string(state.range(0) == 0 ? "noisy" : "rings") + " quality " +
                 std::to_string(quality));
}
// Two pictures times three qualities make six runs, one encoding each.
BENCHMARK(BM_EncodeRateDistortion)
    ->ArgsProduct({{0, 1}, {95, 75, 50}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glozmu

int main(int argc, char** argv) {
  return glozmu::bench::RunBenchmarks(argc, argv, [](const glozmu::bench::BenchTimes& t) {
    // The ratios printed below are times, so a value under 1 means the wavelet decoder was the
    // faster.
    const double hwlReal = t.Real("BM_HwlDecodeColour1024"), pngReal = t.Real("BM_PngDecodeColour1024");
    const double hwlCpu = t.Cpu("BM_HwlDecodeColour1024"), pngCpu = t.Cpu("BM_PngDecodeColour1024");
    // CPU time is the steadier figure on a shared machine; both are printed.
    if (hwlReal > 0 && pngReal > 0)
      std::printf("hwl decode / png decode (1024 x 1024 colour): %.2f real time, %.2f CPU time\n",
                  hwlReal / pngReal, hwlCpu / pngCpu);
  });
}
