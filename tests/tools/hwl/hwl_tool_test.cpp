// The image tool end to end: PNGs written by python3, coded and decoded by glozmu-hwl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hwl/hwl_image.h"
#include "hwl/test_pictures.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace glozmu {
namespace {

// Writes NAME.png and NAME.bin (the pixels as PNG holds them, alpha left out) for a pattern.
constexpr const char* kPngWriter = R"(
import math, struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
def write(name, w, h, channels, ctype):
    raw, plain = b'', b''
    for y in range(h):
        row = bytearray()
        for x in range(w):
            for c in range(channels):
                v = int(100 + 80 * math.sin(x / 5.0 + c) * math.cos(y / 7.0)) if (x // 8 + y // 8) % 3 else 20 * c + 30
                row.append(v if c < 3 else 255)
        raw += b'\0' + bytes(row)
        plain += bytes(row if channels != 4 else bytes(b for i, b in enumerate(row) if i % 4 != 3))
    ihdr = struct.pack('>IIBBBBB', w, h, 8, ctype, 0, 0, 0)
    open(name + '.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
    open(name + '.bin', 'wb').write(plain)
write('grey', 64, 64, 1, 0)
write('wide', 96, 32, 1, 0)
write('colour', 64, 64, 3, 2)
write('tall', 32, 80, 4, 6)
write('odd', 33, 32, 3, 2)
)";

// Each test gets its own directory with a fresh set of pictures, and all paths given to the tool
// point into it.
class HwlTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("make_png.py", kPngWriter);
    // The script writes to its working directory, hence the cd. If python3 fails, the fatal
    // assertion in SetUp keeps the test body from running on missing pictures.
    ASSERT_EQ(testing::RunCommand("cd " + Path("") + " && python3 make_png.py"), 0);
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  testing::ToolRun Run(const std::string& args) const { return testing::RunTool(dir_, "glozmu-hwl", args); }
  int Tool(const std::string& args) const { return Run(args).status; }
  // ReadFileBytes returns chars; the copy turns them into the unsigned bytes that the decoder and
  // Psnr take.
  std::vector<uint8_t> Bytes(const std::string& name) const {
    const std::string s = testing::ReadFileBytes(dir_.path() / name);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  testing::TempDir dir_;
};

TEST_F(HwlTool, RoundTripsGreyAndColourPictures) {
  struct Case {
    const char* name;
    bool colour;
    const char* options;
    // Lowest accepted likeness to the source in decibels. With the usual peak of 255, 44.5 dB is a
    // root mean square error of about 1.5 levels and 27 dB one of about 11.
    double minimumPsnr;
  };
  // The floors follow the options, so a change of quality or levels needs a new floor. An empty
  // string tests the tool's defaults. The picture "tall" has an alpha channel, which its .bin
  // reference leaves out.
  const Case cases[] = {
      {"grey", false, "--quality 100", 44.5},
      {"grey", false, "--quality 50", 27},
      {"wide", false, "--levels 3", 30.5},
      {"colour", true, "--quality 90", 31},
      {"colour", true, "", 27.5},
      {"tall", true, "--levels 2 --quality 75", 27},
  };
  for (const Case& c : cases) {
    // The output names are the same for every case, so each round overwrites the files of the one
    // before.
    const std::string png = Path(std::string(c.name) + ".png"), hwl = Path("out.hwl"), raw = Path("out.raw");
    ASSERT_EQ(Tool("encode " + std::string(c.options) + " " + png + " " + hwl), 0) << c.name;
    ASSERT_EQ(Tool("decode --raw " + hwl + " " + raw), 0) << c.name;
    ASSERT_EQ(Tool("decode " + hwl + " " + Path("back.png")), 0) << c.name;
    // The raw buffer is the engine decoder's own output.
    const std::vector<uint8_t> file = Bytes("out.hwl");
    const HwlImage image = DecodeHwlImage(std::span<const uint8_t>(file));
    EXPECT_EQ(Bytes("out.raw"), image.pixels) << c.name;
    EXPECT_EQ(image.colour(), c.colour) << c.name;
    const std::vector<uint8_t> original = Bytes(std::string(c.name) + ".bin");
    // The reference holds pixels in PNG layout, so the decoder's output is converted before the
    // two are compared.
    EXPECT_GE(Psnr(original, DecodedAsPicture(image.pixels, c.colour)), c.minimumPsnr) << c.name << c.options;
    // Decoding the PNG written back and coding it again at full quality stays close as well.
    ASSERT_EQ(Tool("encode --quality 100 " + Path("back.png") + " " + Path("again.hwl")), 0);
    const std::vector<uint8_t> again = Bytes("again.hwl");
    const HwlImage second = DecodeHwlImage(std::span<const uint8_t>(again));
    // Both sides are decoder output, so no conversion is needed. The second picture is measured
    // against the first decoded one, not the source, so the loss of the first coding does not
    // count and even the quality 50 case must reach 40 dB.
    EXPECT_GE(Psnr(image.pixels, second.pixels), 40) << c.name;
  }
  // out.hwl is still the file of the last case, "tall", which is 32 wide and 80 high. Another case
  // at the end of the table would need another size here.
  const testing::ToolRun info = Run("info " + Path("out.hwl"));
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("size 32x80"), std::string::npos);
}

TEST_F(HwlTool, RefusesWhatItCannotDo) {
  // The file has the right first letters but breaks off within a few bytes, so both decode and
  // info have to reject it.
  dir_.Write("junk.hwl", "HWL\x10\x00\x10\x00\x10");
  // Status 2 is for a command line that cannot be understood, 1 for a request that is understood
  // but cannot be carried out. After --quality the PNG path stands where the number belongs, which
  // gives 2, while --levels 9 is a readable number that is turned down with 1. The picture "odd"
  // is 33 pixels wide and has the same channels as "colour", so its size is what is refused.
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"encode " + Path("odd.png") + " " + Path("x.hwl"), 1},
      {"encode --levels 9 " + Path("grey.png") + " " + Path("x.hwl"), 1},
      {"encode --quality " + Path("grey.png") + " " + Path("x.hwl"), 2},
      {"encode " + Path("missing.png") + " " + Path("x.hwl"), 1},
      {"decode " + Path("junk.hwl") + " " + Path("x.png"), 1},
      {"decode " + Path("missing.hwl") + " " + Path("x.png"), 1},
      {"info " + Path("junk.hwl"), 1},
  };
  // Only the status is compared, and a mismatch does not keep the remaining cases from running.
  for (const auto& c : cases) EXPECT_EQ(Tool(c.args), c.status) << c.args;
}

}  // namespace
}  // namespace glozmu
