// glozmu-hwl: the wavelet image codec for authoring. Encodes PNG pictures to .hwl, decodes .hwl
// files with the engine's own decoder (to PNG, or its raw buffer) and prints headers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/file_bytes.h"
#include "hwl/hwl_encoder.h"
#include "hwl/hwl_image.h"
#include "png_io.h"

namespace {

using namespace glozmu;
using cli::Arguments;

// Pointer and length go together, so zero bytes inside the image count as data.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileBytes(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Reads the PNG, encodes it in memory and writes the file last, so a picture that fails to encode
// leaves no output. Both paths are indexed unchecked because the command table asks for exactly
// two.
int Encode(const Arguments& arguments) {
  const std::vector<std::string>& paths = arguments.positional;
  HwlEncodeOptions options;
  // The struct's own values are passed as fallbacks, so an option left out keeps the encoder's
  // default.
  options.levels = cli::IntegerOption(arguments, "--levels", options.levels);
  options.quality = cli::IntegerOption(arguments, "--quality", options.quality);
  PngPicture picture;
  std::string error;
  if (!ReadPng(paths[0], picture, error)) return cli::Fail(arguments, paths[0] + ": " + error);
  const std::vector<uint8_t> file =
      EncodeHwlImage(picture.pixels.data(), picture.width, picture.height, picture.colour, options, &error);
  // An empty result is the encoder's sign of failure; the reason is in `error`.
  if (file.empty()) return cli::Fail(arguments, paths[0] + ": " + error);
  if (!WriteFile(paths[1], file)) return cli::Fail(arguments, "cannot write " + paths[1]);
  // The level count is read back from byte 8 of the finished file, because without --levels it
  // depends on the picture's size.
  std::printf("%s: %dx%d %s, %d levels, %zu bytes\n", paths[1].c_str(), picture.width, picture.height,
              picture.colour ? "colour" : "grey", int(file[8]), file.size());
  return 0;
}

int Decode(const Arguments& arguments) {
  const std::vector<std::string>& paths = arguments.positional;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(paths[0], bytes)) return cli::Fail(arguments, "cannot read " + paths[0]);
  std::string error;
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(bytes), &error);
  if (!error.empty()) return cli::Fail(arguments, paths[0] + ": " + error);
  // The raw path leaves here, before the channel swap and the empty-picture test that the PNG
  // needs.
  if (cli::HasOption(arguments, "--raw"))
    return WriteFile(paths[1], image.pixels) ? 0 : cli::Fail(arguments, "cannot write " + paths[1]);
  PngPicture picture;
  picture.width = image.header.width;
  picture.height = image.header.height;
  picture.colour = image.colour();
  // The decoder's colour pixel is blue, green, red, 0 and the PNG wants red, green, blue: bytes 10
  // 20 30 0 become 30 20 10. Four bytes shrink to three, so 16 bytes of pixels reserve 12.
  if (picture.colour) {
    picture.pixels.reserve(image.pixels.size() / 4 * 3);
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
      picture.pixels.insert(picture.pixels.end(),
                            {image.pixels[i + 2], image.pixels[i + 1], image.pixels[i]});
  } else {
    picture.pixels = image.pixels;
  }
  // PNG has no picture of zero width or height, so this is refused before the writer sees it.
  if (picture.width == 0 || picture.height == 0)
    return cli::Fail(arguments, paths[0] + ": the picture is empty");
  if (!WritePng(paths[1], picture, error)) return cli::Fail(arguments, paths[1] + ": " + error);
  return 0;
}

// Prints what the header and tables say even when the file is damaged further on; the trial decode
// at the end alone decides between exit status 0 and 1 once the header has been read.
int Info(const Arguments& arguments) {
  const std::string& path = arguments.positional[0];
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return cli::Fail(arguments, "cannot read " + path);
  HwlHeader h;
  if (!ReadHwlHeader(std::span<const uint8_t>(bytes), h))
    return cli::Fail(arguments, path + ": shorter than a header");
  std::printf("size %ux%u\nbits per pixel %u\nlevels %u\n", h.width, h.height, h.bitsPerPixel, h.levels);
  // 24 bits a pixel means three channels; any other depth is listed as one.
  const int channels = h.bitsPerPixel == 24 ? 3 : 1;
  const size_t entries = size_t(h.levels) + 2;
  for (int c = 0; c < channels; ++c) {
    std::printf("channel %d: %u symbols, %u values of %u bits, quantisers", c, h.symbolCount[c],
                h.valueCount[c], h.valueBits[c]);
    for (size_t i = 0; i < entries; ++i) {
      // The tables follow the header channel by channel, 8 bytes an entry. With 4 levels a channel
      // has 6 entries, so entry 2 of channel 1 lies (6 + 2) * 8 = 64 bytes after the header.
      const size_t at = kHwlHeaderSize + (c * entries + i) * 8;
      // A file cut off inside the tables ends the row here instead of reading past the buffer; the
      // rows after it then print no quantisers.
      if (at + 8 > bytes.size()) break;
      double q;
      // Copied rather than cast, since the offset need not be aligned for a double.
      std::memcpy(&q, bytes.data() + at, 8);
      // 17 significant digits are enough to read the same double back.
      std::printf(" %.17g", q);
    }
    std::printf("\n");
  }
  std::string error;
  const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(bytes), &error);
  std::printf("decodes: %s\n", error.empty() ? "yes" : error.c_str());
  return error.empty() ? 0 : 1;
}

// Each command has its name, help text, the bounds on its positional arguments, its options and
// its handler. The handlers index the positional arguments without a check, so these bounds must
// change together with them.
const cli::ProgramSpec kTool{
    "glozmu-hwl",
    "usage: glozmu-hwl encode [--levels N] [--quality Q] IN.png OUT.hwl\n"
    "       glozmu-hwl decode [--raw] IN.hwl OUT\n"
    "       glozmu-hwl info IN.hwl\n"
    "\n"
    "encode   grey PNGs make grey images, all others colour; alpha is dropped.\n"
    "decode   writes a PNG, or the decoder's own buffer.\n"
    "info     prints the header and the quantiser tables.\n"
    "Each command takes --help; --version shows the version.\n",
    {
        {"encode",
         "usage: glozmu-hwl encode [--levels N] [--quality Q] IN.png OUT.hwl\n"
         "Encodes a PNG: grey PNGs make grey images, all others colour; alpha is dropped. Width and\n"
         "height must be multiples of 2^(N+1).\n"
         "  --levels N   decomposition levels minus one, 0..16 (default: up to 4, as the size allows)\n"
         "  --quality Q  1..100 (default 75); 100 is near lossless\n",
         2,
         2,
         {cli::Integer("--levels", 0, kHwlMaxLevels), cli::Integer("--quality", 1, 100)},
         Encode},
        {"decode",
         "usage: glozmu-hwl decode [--raw] IN.hwl OUT\n"
         "Decodes with the player's decoder and writes a PNG, or with --raw the decoder's own\n"
         "buffer: one byte a pixel for grey, blue, green, red, 0 for colour.\n",
         2,
         2,
         {cli::Flag("--raw")},
         Decode},
        {"info",
         "usage: glozmu-hwl info IN.hwl\n"
         "Prints the header and the quantiser tables, and whether the file decodes (exit 1 if not).\n",
         1,
         1,
         {},
         Info},
    }};

}  // namespace

int main(int argc, char** argv) { return cli::RunProgram(kTool, argc, argv); }
