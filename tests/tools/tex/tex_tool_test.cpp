// The texture tool end to end: text programs built and dumped by glozmu-tex, rendered pictures
// compared with the engine's generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

// The text mixes spellings on purpose for the parser: names in either case, a blank line, trailing
// comments, doubled spaces and a raw slot name, p9. Record 1 is left out, so the build has to give
// it a count of 0 between records of 2 and 3 operations.
constexpr const char* kClouds =
    "# clouds over a checker board\n"
    "[record 0]\n"
    "FractalNoise layer=1 step=32 seed=7 levels=256 persistence=140 octaves=5\n"
    "checker LAYER=2 width=16 height=16 red1=40 green1=40 blue1=90 red2=200 green2=200 blue2=255\n"
    "\n"
    "[record 2]   # records run in order; gaps are empty\n"
    "Mix a=1 b=2 dst=4 fa=0.6 fb=0.5\n"
    "Twirl src=4 dst=4 strength=0.2 falloff=0.5  p9=-0\n"
    "Noise layer=0 step=4 seed=3 levels=16 colour=1\n";

class TexTool : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  // Standard output and errors both land in out.txt, which each run overwrites, so Output() has to
  // be read before the next Tool() call. Paths go into the command line unquoted and must not
  // contain spaces.
  int Tool(const std::string& args) const {
    return testing::RunCommand(std::string(GLOZMU_BINARY_DIR "/glozmu-tex ") + args + " >" + Path("out.txt") +
                               " 2>&1");
  }
  std::string Output() const { return testing::ReadFileBytes(dir_.path() / "out.txt"); }
  std::vector<uint8_t> Bytes(const std::string& name) const {
    const std::string s = testing::ReadFileBytes(dir_.path() / name);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  testing::TempDir dir_;
};

TEST_F(TexTool, BuildDumpAndBuildAgainGiveTheSameBytes) {
  dir_.Write("clouds.txt", kClouds);
  ASSERT_EQ(Tool("build " + Path("clouds.txt") + " " + Path("clouds.tex")), 0) << Output();
  const std::vector<uint8_t> built = Bytes("clouds.tex");
  TextureProgram program;
  ASSERT_TRUE(ReadTextureProgram(built, program));
  EXPECT_EQ(program.records[0].count, 2);
  EXPECT_EQ(program.records[1].count, 0);
  EXPECT_EQ(program.records[2].count, 3);
  EXPECT_EQ(program.records[0].opcodes[1], 5);
  // A parameter's index is its place in the operation's argument list: blue2 is the ninth name of
  // checker, hence slot 8, and fa is the fourth of Mix, hence slot 3.
  EXPECT_EQ(program.records[0].parameters[1][8], 255.0f);
  EXPECT_EQ(program.records[2].parameters[0][3], 0.6f);
  // Minus zero compares equal to zero, so only the sign bit shows that p9=-0 survived.
  EXPECT_TRUE(std::signbit(program.records[2].parameters[1][9]));

  // Any byte image at all comes back from its text: counts out of range, unknown opcodes, NaNs
  // with payloads, values in the slots an operation does not use.
  std::vector<uint8_t> odd(kTextureProgramSize);
  uint32_t state = 12345;
  // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run. The top byte
  // is taken because the low bits of such a generator repeat quickly; the first state is
  // 3554416254, which gives 211.
  for (size_t i = 0; i < odd.size(); ++i) odd[i] = uint8_t((state = state * 1103515245u + 12345u) >> 24);
  // Record n starts at byte n * 4404, with its count in the first four bytes and its opcodes from
  // offset 4.
  std::memcpy(odd.data() + 4404, "\xff\xff\xff\xff", 4);  // record 1 counts -1
  std::memset(odd.data() + 2 * 4404, 0, 4404);            // record 2 empty
  // With seven operations counted, the slot opcode % 7 chosen below stays among the counted ones;
  // 33, for example, goes to slot 5.
  const int32_t count = 7;
  std::memcpy(odd.data() + 3 * 4404, &count, 4);
  for (int32_t opcode : {0, 33, 9, 51})
    std::memcpy(odd.data() + 3 * 4404 + 4 + 4 * size_t(opcode % 7), &opcode, 4);
  dir_.Write("odd.tex", std::string(odd.begin(), odd.end()));

  for (const std::string name : {"clouds", "odd"}) {
    ASSERT_EQ(Tool("dump " + Path(name + ".tex")), 0) << name;
    // The dump is in out.txt, which the build below overwrites, so it is first copied to a file of
    // its own.
    dir_.Write(name + "_back.txt", Output());
    ASSERT_EQ(Tool("build " + Path(name + "_back.txt") + " " + Path(name + "_back.tex")), 0) << Output();
    EXPECT_EQ(Bytes(name + "_back.tex"), Bytes(name + ".tex")) << name;
  }
}

TEST_F(TexTool, RendersWhatThePlayerWould) {
  dir_.Write("clouds.txt", kClouds);
  ASSERT_EQ(Tool("build " + Path("clouds.txt") + " " + Path("clouds.tex")), 0) << Output();
  ASSERT_EQ(Tool("render --raw " + Path("clouds.tex") + " 64 " + Path("clouds.raw")), 0) << Output();
  ASSERT_EQ(Tool("render " + Path("clouds.tex") + " 64 " + Path("clouds.png")), 0) << Output();

  // The tool ran in its own process, so the generator here starts from a reset and renders again.
  // The layer size has to match the 64 passed to both render commands, or the raw bytes cannot
  // agree.
  ResetTextureGenerator();
  ASSERT_TRUE(CreateTextureLayers(64, 64));
  TextureProgram program;
  ASSERT_TRUE(ReadTextureProgram(Bytes("clouds.tex"), program));
  RunTextureProgram(program);
  EXPECT_EQ(Bytes("clouds.raw"), gTextureGenerator.layers.layer[kOutputLayer]);
  const std::vector<uint8_t> png = Bytes("clouds.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // The width is a big-endian number in bytes 16 to 19, so its lowest byte holds the whole value
  // for sizes below 256.
  EXPECT_EQ(png[19], 64);  // width in the header
  ReleaseTextureLayers();
}

// Exit code 1 stands for input that cannot be processed, 2 for a wrong command line.
TEST_F(TexTool, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Line numbers count from 1 and include blank lines. Two cases are subtle: 1e50 is a valid
  // number but exceeds the range of a float, and layer is slot 0 of Fill, so p0 repeats it.
  const Case cases[] = {
      {"Noise layer=1\n", ":1: an operation before the first [record N]"},
      {"[record 0]\n\nNoize layer=1\n", ":3: unknown operation \"Noize\""},
      {"[record 5]\n", ":1: a section is [record N]"},
      {"[record 1]\n[record 1]\n", ":2: record 1 appears twice"},
      {"[record 0]\nFill layer=1 red=x\n", ":2: \"x\" is not a number"},
      {"[record 0]\nFill layer=1 red=1e50\n", ":2: \"1e50\" is not a number"},
      {"[record 0]\nFill layer=1 colour=1\n",
       ":2: \"colour=1\": Fill takes NAME=VALUE with layer, red, green, blue"},
      {"[record 0]\nFill layer=1 p0=2\n", ":2: \"p0\" is given twice"},
      {"[record 0]\ncount=x\n", ":2: count takes a whole number"},
  };
  for (const Case& c : cases) {
    dir_.Write("bad.txt", c.text);
    EXPECT_EQ(Tool("build " + Path("bad.txt") + " " + Path("bad.tex")), 1) << c.text;
    // The message starts at the colon, so the match requires file name, line and text to stand
    // together.
    EXPECT_NE(Output().find(Path("bad.txt") + c.message), std::string::npos) << Output();
  }
  std::string many = "[record 4]\n";
  for (int i = 0; i < 101; ++i) many += "Invert src=0 dst=1\n";
  dir_.Write("many.txt", many);
  EXPECT_EQ(Tool("build " + Path("many.txt") + " " + Path("bad.tex")), 1);
  EXPECT_NE(Output().find(":102: more than 100 operations in record 4"), std::string::npos) << Output();

  // Five records of 4404 bytes make 22020, so this file is one byte short.
  dir_.Write("short.tex", std::string(22019, '\0'));
  EXPECT_EQ(Tool("dump " + Path("short.tex")), 1);
  EXPECT_NE(Output().find("shorter than a program"), std::string::npos);
  EXPECT_EQ(Tool("render " + Path("short.tex") + " 16 " + Path("x.png")), 1);
  // The test creates no x.tex or a.txt in the working directory; exit code 2 instead of 1 shows
  // that the arguments are rejected before a file is opened.
  for (const std::string args : {"", "frobnicate", "render x.tex 48 out.png", "render x.tex", "build a.txt",
                                 "dump", "render x.tex 8192 out.png"})
    EXPECT_EQ(Tool(args), 2) << args;
  EXPECT_EQ(Tool("build --help"), 0);
  EXPECT_NE(Output().find("51 Dilate"), std::string::npos);
}

}  // namespace
}  // namespace glozmu
