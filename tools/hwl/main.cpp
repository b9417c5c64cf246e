// glozmu-hwl: the wavelet image codec for authoring. Encodes PNG pictures to .hwl, decodes .hwl
// files with the engine's own decoder (to PNG, or its raw buffer) and prints headers.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/numbers.h"
#include "image/hwl_encoder.h"
#include "image/hwl_image.h"
#include "png_io.h"

namespace {

using namespace glozmu;

constexpr const char* kUsage =
    "usage: glozmu-hwl encode [--levels N] [--quality Q] IN.png OUT.hwl\n"
    "       glozmu-hwl decode [--raw] IN.hwl OUT\n"
    "       glozmu-hwl info IN.hwl\n"
    "\n"
    "encode   grey PNGs make grey images, all others colour; alpha is dropped.\n"
    "         --levels N   decomposition levels minus one, 0..16 (default: up to 4, as the size allows)\n"
    "         --quality Q  1..100 (default 75); 100 is near lossless\n"
    "decode   writes a PNG, or with --raw the decoder's own buffer: one byte a pixel for grey,\n"
    "         blue, green, red, 0 for colour.\n"
    "info     prints the header and the quantiser tables.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "glozmu-hwl: %s\n", message.c_str());
  return 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) { return ReadFileBytes(path, bytes); }

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileBytes(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

int Encode(const std::vector<std::string>& args) {
  HwlEncodeOptions options;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool levels = args[i] == "--levels", quality = args[i] == "--quality";
    if (levels || quality) {
      if (i + 1 >= args.size()) return Fail(args[i] + " needs a value");
      int32_t value = 0;
      if (!TryParseInteger(args[++i], value)) return Fail("\"" + args[i] + "\" is not a number");
      (levels ? options.levels : options.quality) = value;
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() != 2) return Fail(std::string("encode takes IN.png OUT.hwl\n") + kUsage);
  PngPicture picture;
  std::string error;
  if (!ReadPng(paths[0], picture, error)) return Fail(paths[0] + ": " + error);
  const std::vector<uint8_t> file =
      EncodeHwlImage(picture.pixels.data(), picture.width, picture.height, picture.colour, options, &error);
  if (file.empty()) return Fail(paths[0] + ": " + error);
  if (!WriteFile(paths[1], file)) return Fail("cannot write " + paths[1]);
  std::printf("%s: %dx%d %s, %d levels, %zu bytes\n", paths[1].c_str(), picture.width, picture.height,
              picture.colour ? "colour" : "grey", int(file[8]), file.size());
  return 0;
}

int Decode(const std::vector<std::string>& args) {
  bool raw = false;
  std::vector<std::string> paths;
  for (const std::string& a : args) {
    if (a == "--raw")
      raw = true;
    else
      paths.push_back(a);
  }
  if (paths.size() != 2) return Fail(std::string("decode takes IN.hwl OUT\n") + kUsage);
  std::vector<uint8_t> bytes;
  if (!ReadFile(paths[0], bytes)) return Fail("cannot read " + paths[0]);
  std::string error;
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(bytes), &error);
  if (!error.empty()) return Fail(paths[0] + ": " + error);
  if (raw) return WriteFile(paths[1], image.pixels) ? 0 : Fail("cannot write " + paths[1]);
  PngPicture picture;
  picture.width = image.header.width;
  picture.height = image.header.height;
  picture.colour = image.colour();
  if (picture.colour) {
    picture.pixels.reserve(image.pixels.size() / 4 * 3);
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
      picture.pixels.insert(picture.pixels.end(),
                            {image.pixels[i + 2], image.pixels[i + 1], image.pixels[i]});
  } else {
    picture.pixels = image.pixels;
  }
  if (picture.width == 0 || picture.height == 0) return Fail(paths[0] + ": the picture is empty");
  if (!WritePng(paths[1], picture, error)) return Fail(paths[1] + ": " + error);
  return 0;
}

int Info(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail(std::string("info takes IN.hwl\n") + kUsage);
  std::vector<uint8_t> bytes;
  if (!ReadFile(args[0], bytes)) return Fail("cannot read " + args[0]);
  HwlHeader h;
  if (!ReadHwlHeader(std::span<const uint8_t>(bytes), h)) return Fail(args[0] + ": shorter than a header");
  std::printf("size %ux%u\nbits per pixel %u\nlevels %u\n", h.width, h.height, h.bitsPerPixel, h.levels);
  const int channels = h.bitsPerPixel == 24 ? 3 : 1;
  const size_t entries = size_t(h.levels) + 2;
  for (int c = 0; c < channels; ++c) {
    std::printf("channel %d: %u symbols, %u values of %u bits, quantisers", c, h.symbolCount[c],
                h.valueCount[c], h.valueBits[c]);
    for (size_t i = 0; i < entries; ++i) {
      const size_t at = kHwlHeaderSize + (c * entries + i) * 8;
      if (at + 8 > bytes.size()) break;
      double q;
      std::memcpy(&q, bytes.data() + at, 8);
      std::printf(" %.17g", q);
    }
    std::printf("\n");
  }
  std::string error;
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(bytes), &error);
  std::printf("decodes: %s\n", error.empty() ? "yes" : error.c_str());
  return error.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "encode") return Encode(args);
  if (command == "decode") return Decode(args);
  if (command == "info") return Info(args);
  return Fail("unknown command " + command + "\n" + kUsage);
}
