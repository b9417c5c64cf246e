// The procedural texture generator: layers, its random numbers, the worked examples of the
// operations, and the limits that keep data from files inside the layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "texgen/texture_layers.h"
#include "texgen/texture_operations.h"
#include "texgen/texture_program.h"

namespace glozmu {
namespace {

class TextureGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextureGenerator();
    ASSERT_TRUE(CreateTextureLayers(16, 16));
  }
  static std::vector<uint8_t> Layer(int32_t layer) {
    const uint8_t* p = LayerPixels(layer);
    return std::vector<uint8_t>(p, p + LayerBytes());
  }
  static std::vector<uint8_t> Pixel(int32_t layer, uint32_t x, uint32_t y) {
    const uint8_t* p = LayerPixel(layer, x, y);
    return {p[0], p[1], p[2]};
  }
  static void Run(int32_t opcode, std::vector<float> parameters) {
    parameters.resize(kOperationParameters, 0);
    RunTextureOperation(opcode, parameters.data());
  }
  // A layer with something in every channel: seeded colour noise.
  static void Busy(int32_t layer, int32_t seed = 99) { Noise(layer, 1, seed, 256, true); }
};

TEST_F(TextureGenerator, FirstNoisePixelAndZerosBeforeAnySeed) {
  // Before any seed the state is 0 and stays 0: noise is black.
  Noise(0, 1, 0, 256, true);
  EXPECT_EQ(Layer(0), std::vector<uint8_t>(LayerBytes(), 0));
  EXPECT_EQ(gTextureGenerator.random.state, 0u);

  ASSERT_TRUE(CreateTextureLayers(1, 1));
  Noise(0, 1, 1, 256, false);
  EXPECT_EQ(gTextureGenerator.random.state, 22695477u);  // one draw: 346
  EXPECT_EQ(Pixel(0, 0, 0), (std::vector<uint8_t>{90, 90, 90}));

  // A seed of 0 keeps drawing where the last operation stopped.
  ASSERT_TRUE(CreateTextureLayers(16, 16));
  Noise(0, 1, 1, 256, true);
  const std::vector<uint8_t> once = Layer(0);
  Noise(1, 1, 0, 256, true);
  MultiplicativeRandom random{1};
  for (int i = 0; i < 16 * 16 * 3; ++i) random.Next();
  EXPECT_EQ(Pixel(1, 0, 0)[0], random.Next() & 255);
  EXPECT_NE(Layer(1), once);
  EXPECT_EQ(once[0], 90);
}

TEST_F(TextureGenerator, NoiseInterpolatesBetweenGridPoints) {
  Noise(0, 4, 5, 256, true);
  // Grid points keep their drawn values; between two grid points of one row the cosine blend stays
  // between them.
  MultiplicativeRandom random{5};
  const uint32_t r00 = random.Next() & 255;
  EXPECT_EQ(Pixel(0, 0, 0)[0], r00);
  for (uint32_t x = 1; x < 4; ++x) {
    const int lo = std::min(Pixel(0, 0, 0)[0], Pixel(0, 4, 0)[0]),
              hi = std::max(Pixel(0, 0, 0)[0], Pixel(0, 4, 0)[0]);
    EXPECT_GE(Pixel(0, x, 0)[0], lo);
    EXPECT_LE(Pixel(0, x, 0)[0], hi);
  }
  // Halfway the weights are exactly 1/2 each.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Pixel(0, 2, 0)[c], (Pixel(0, 0, 0)[c] + Pixel(0, 4, 0)[c]) / 2);
}

TEST_F(TextureGenerator, FractalNoiseOfOneOctaveIsBlackButDraws) {
  FractalNoise(0, 4, 7, 256, 128, 1, true);
  EXPECT_EQ(Layer(0), std::vector<uint8_t>(LayerBytes(), 0));
  const uint32_t after = gTextureGenerator.random.state;
  Noise(1, 4, 7, 1, true);
  EXPECT_EQ(gTextureGenerator.random.state, after);
  // More octaves add finer noise on top.
  FractalNoise(0, 8, 7, 256, 128, 4, false);
  EXPECT_NE(Layer(0), std::vector<uint8_t>(LayerBytes(), 0));
}

TEST_F(TextureGenerator, CheckerStartsWithColourTwo) {
  ASSERT_TRUE(CreateTextureLayers(8, 8));
  Checker(0, 4, 4, {1, 2, 3}, {200, 201, 202});
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      const bool second = (x < 4) == (y < 4);
      EXPECT_EQ(Pixel(0, x, y),
                second ? (std::vector<uint8_t>{200, 201, 202}) : (std::vector<uint8_t>{1, 2, 3}))
          << x << "," << y;
    }
}

TEST_F(TextureGenerator, MixSubtractsAndClamps) {
  Fill(0, 100, 50, 10);
  Fill(1, 30, 80, 10);
  Mix(0, 1, 2, 1, -1);
  EXPECT_EQ(Pixel(2, 3, 3), (std::vector<uint8_t>{70, 0, 0}));
  Mix(0, 1, 2, 2, 1);
  EXPECT_EQ(Pixel(2, 3, 3), (std::vector<uint8_t>{230, 180, 30}));
  Multiply(0, 1, 3, 1, 1);  // A B / 255
  EXPECT_EQ(Pixel(3, 0, 0), (std::vector<uint8_t>{11, 15, 0}));
  MinSelect(0, 1, 3, 1, 1);
  EXPECT_EQ(Pixel(3, 0, 0), (std::vector<uint8_t>{30, 50, 10}));
  MaxSelect(0, 1, 3, 1, 1);
  EXPECT_EQ(Pixel(3, 0, 0), (std::vector<uint8_t>{100, 80, 10}));
  Xor(0, 1, 3, 1, 1);
  EXPECT_EQ(Pixel(3, 0, 0), (std::vector<uint8_t>{100 ^ 30, 50 ^ 80, 0}));
}

// clamped(...) truncates the formula's wide value: each of these lies just below an integer that
// rounding to a float would reach.
TEST_F(TextureGenerator, ClampedTruncatesTheUnroundedValue) {
  Fill(0, 190, 100, 20);
  Fill(1, 80, 255, 0);
  Mix(0, 1, 2, 0.7f, 0.6f);  // 190 x 0.7f + 80 x 0.6f = 180.99999964
  EXPECT_EQ(Pixel(2, 0, 0)[0], 180);
  Multiply(0, 1, 2, 0.7f, 0.7f);  // 100 x 255 x (0.7f x 0.7f / 255) = 48.999998
  EXPECT_EQ(Pixel(2, 0, 0)[1], 48);
  ScaleChannels(0, 2, 1, 1, 0.45f);  // 20 x 0.45f = 8.99999976
  EXPECT_EQ(Pixel(2, 0, 0)[2], 8);
}

// A step beyond the layer: one grid point, and the one cell wraps over the layer several times.
// Its corners are read once, before the cell is written, and each pixel keeps its last write (the
// columns and rows step - side .. step - 1 of the cell).
TEST_F(TextureGenerator, NoiseWithAStepBeyondTheLayerBlendsCornersReadBeforeTheCell) {
  ASSERT_TRUE(CreateTextureLayers(4, 4));
  Noise(0, 18, 3, 256, false);
  MultiplicativeRandom random{3};
  const uint8_t drawn = uint8_t(random.Next() & 255);
  EXPECT_EQ(gTextureGenerator.random.state, random.state);  // one grid point, one draw
  const uint8_t corner[3] = {drawn, drawn, drawn}, black[3] = {0, 0, 0};
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      // Pixel x is last written at i = 14 + ((x - 2) & 3); corners (2, 0), (0, 2) and (2, 2) stay 0.
      const float i = float(14 + ((x + 2) & 3)), j = float(14 + ((y + 2) & 3));
      uint8_t expected[3];
      CosineBlend(corner, black, black, black, float(i / 18.0), float(j / 18.0), expected);
      EXPECT_EQ(Pixel(0, x, y), (std::vector<uint8_t>{expected[0], expected[1], expected[2]}))
          << x << "," << y;
    }
}

// Limits that only guard time: above the old ones the operation's own result stands. A negative
// blur radius sums over no offsets (black); Dissolve counts every one of its rounds.
TEST_F(TextureGenerator, NoLimitChangesResultsBelowWhereTimeRunsOut) {
  Busy(0);
  for (const int32_t radius : {-1, -2, -40}) {
    Busy(1, 5);
    BlurHorizontal(0, 1, radius);
    EXPECT_EQ(Layer(1), std::vector<uint8_t>(LayerBytes(), 0)) << "radius " << radius;
  }
  // 16 x 16 x 12 x 1.5 = 4608 rounds of four draws, above the old limit of 16 x 16 x 16.
  Dissolve(0, 1, 2, 12, 0);
  MultiplicativeRandom random{45390954};
  for (int i = 0; i < 4 * 4608; ++i) random.Next();
  EXPECT_EQ(gTextureGenerator.random.state, random.state);
}

TEST_F(TextureGenerator, DissolveMixesPixelsOfBothLayers) {
  Fill(0, 255, 0, 0);
  Fill(1, 0, 0, 255);
  Dissolve(0, 1, 2, 0.25f, 0.25f);
  int a = 0, b = 0, grey = 0;
  for (size_t i = 0; i < LayerBytes(); i += 3) {
    const uint8_t* p = LayerPixels(2) + i;
    a += p[0] == 255;
    b += p[2] == 255;
    grey += p[0] == 127;
  }
  EXPECT_GT(a, 40);
  EXPECT_GT(b, 40);
  EXPECT_GT(grey, 40);
  EXPECT_EQ(a + b + grey, 256);
}

TEST_F(TextureGenerator, MandelbrotCentreNeverEscapes) {
  ASSERT_TRUE(CreateTextureLayers(256, 256));
  Mandelbrot(0, -2, -2, 2, 2);
  EXPECT_EQ(Pixel(0, 128, 128), (std::vector<uint8_t>{255, 0, 0}));
  // The corner c = (-2, -2) starts inside |z|^2 <= 16 and leaves it after one iteration: (-2, 6).
  EXPECT_EQ(Pixel(0, 0, 0), (std::vector<uint8_t>{1, 254, 254}));
}

TEST_F(TextureGenerator, AutomatonWithRuleZeroKeepsOnlyTheRandomFirstRow) {
  ASSERT_TRUE(CreateTextureLayers(256, 8));
  CellularAutomaton(0, 12345, 0);
  MultiplicativeRandom random{12345};
  int white = 0;
  for (uint32_t x = 0; x < 256; ++x) {
    const uint8_t expected = random.Next() < 1024 ? 255 : 0;
    EXPECT_EQ(Pixel(0, x, 0), (std::vector<uint8_t>{expected, expected, expected}));
    white += expected != 0;
  }
  EXPECT_GT(white, 0);
  for (uint32_t y = 1; y < 8; ++y)
    for (uint32_t x = 0; x < 256; ++x) EXPECT_EQ(Pixel(0, x, y)[0], 0);
  // Rule 2 moves a lone white cell one pixel to the right a row.
  CellularAutomaton(1, 12345, 2);
  for (uint32_t x = 0; x < 256; ++x) EXPECT_EQ(Pixel(1, (x + 3) & 255, 3)[0], Pixel(0, x, 0)[0]) << x;
}

TEST_F(TextureGenerator, InvertTwiceAndRotateBits) {
  Busy(0);
  const std::vector<uint8_t> original = Layer(0);
  Invert(0, 1);
  EXPECT_EQ(Layer(1)[5], 255 - original[5]);
  Invert(1, 1);
  EXPECT_EQ(Layer(1), original);
  RotateBits(0, 2, 4);
  for (size_t i = 0; i < original.size(); ++i)
    ASSERT_EQ(Layer(2)[i], uint8_t((original[i] << 4) | (original[i] >> 4)));
  RotateBits(0, 3, 8);
  EXPECT_EQ(Layer(3), original);
}

TEST_F(TextureGenerator, FiltersOfAConstantLayer) {
  struct Case {
    const char* name;
    void (*filter)(int32_t, int32_t);
    uint8_t expected;
  };
  const Case cases[] = {
      {"Blur", Blur, 77},
      {"Sharpen", Sharpen, 77},
      {"Median", Median, 77},
      {"Erode", Erode, 77},
      {"Dilate", Dilate, 77},
      {"EdgeVertical", EdgeVertical, 0},
      {"EdgeHorizontal", EdgeHorizontal, 0},
      {"EdgeMagnitude", EdgeMagnitude, 181},
      {"GradientAngle", GradientAngle, 128},
  };
  for (const Case& c : cases) {
    Fill(0, 77, 77, 77);
    c.filter(0, 0);  // in place
    EXPECT_EQ(Layer(0), std::vector<uint8_t>(LayerBytes(), c.expected)) << c.name;
  }
  Fill(0, 77, 77, 77);
  BlurHorizontal(0, 1, 5);
  EXPECT_EQ(Layer(1), std::vector<uint8_t>(LayerBytes(), 77));
}

TEST_F(TextureGenerator, EqualizeAndStretch) {
  Busy(0);
  for (size_t i = 0; i < LayerBytes(); i += 3) LayerPixels(0)[i] = 0;
  Equalize(0, 1);
  for (size_t i = 0; i < LayerBytes(); i += 3) ASSERT_EQ(LayerPixels(1)[i], 255);
  // Stretching a channel that holds only 10 and 20, half each, spreads it over 10 .. 20.
  for (size_t i = 0; i < LayerBytes(); i += 3) LayerPixels(0)[i] = i % 2 ? 10 : 20;
  Stretch(0, 1);
  for (size_t i = 0; i < LayerBytes(); i += 3) ASSERT_EQ(LayerPixels(1)[i], i % 2 ? 15 : 20);
}

TEST_F(TextureGenerator, ShiftShrinkAndKaleidoscope) {
  Busy(0);
  const std::vector<uint8_t> original = Layer(0);
  Shift(0, 1, 16, 16);
  EXPECT_EQ(Layer(1), original);
  Shift(0, 1, 1, -1);
  EXPECT_EQ(Pixel(1, 15, 0),
            std::vector<uint8_t>(original.begin() + 15 * 16 * 3, original.begin() + 15 * 16 * 3 + 3));

  ASSERT_TRUE(CreateTextureLayers(8, 8));
  Checker(0, 1, 1, {0, 0, 0}, {255, 255, 255});
  Shrink(0, 0);
  EXPECT_EQ(Layer(0), std::vector<uint8_t>(LayerBytes(), 127));

  ASSERT_TRUE(CreateTextureLayers(16, 16));
  Busy(0);
  Kaleidoscope(0, 0, 1);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      ASSERT_EQ(Pixel(0, x, y), Pixel(0, 15 - x, y)) << x << "," << y;
      ASSERT_EQ(Pixel(0, x, y), Pixel(0, x, 15 - y)) << x << "," << y;
    }
}

TEST_F(TextureGenerator, MirrorBlendWithHalfWidthBlendsAllButTheCentre) {
  Fill(0, 200, 200, 200);
  Fill(1, 0, 0, 0);
  MirrorBlend(0, 1, 8);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      const bool centre = x == 8 && y == 8;
      EXPECT_EQ(Pixel(1, x, y)[0] == 0, centre) << x << "," << y;
    }
}

TEST_F(TextureGenerator, ColourSpaceHelpers) {
  struct Case {
    float r, g, b, h, s, v;
  };
  const Case cases[] = {{255, 0, 0, 0, 1, 255},     {0, 255, 0, 120, 1, 255},    {0, 0, 255, 240, 1, 255},
                        {255, 0, 255, 300, 1, 255}, {100, 100, 100, -1, 0, 100}, {0, 0, 0, -1, 0, 0}};
  for (const Case& c : cases) {
    float h, s, v, r, g, b;
    RgbToHsv(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v, c.v);
    HsvToRgb(h, s, v, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
  float r, g, b;
  HsvToRgb(-480, 1, 255, r, g, b);  // brought to 240
  EXPECT_EQ(b, 255);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(ApproxSqrt(4), 2);
  EXPECT_EQ(ApproxSqrt(1), 1);
  EXPECT_EQ(IntSqrt(32768), 181u);
  EXPECT_EQ(IntSqrt(0), 0u);
  EXPECT_EQ(IntSqrt(1), 1u);
  EXPECT_EQ(IntSqrt(4294967295u), 65535u);
}

TEST_F(TextureGenerator, LayersMustBePowersOfTwo) {
  for (int32_t side : {0, 3, 100, -4, 8192}) {
    EXPECT_FALSE(CreateTextureLayers(side, 16)) << side;
    EXPECT_FALSE(TextureLayersExist());
    Run(4, {0, 1, 2, 3});  // nothing to fill
  }
  EXPECT_TRUE(CreateTextureLayers(1, 32));
  EXPECT_EQ(LayerBytes(), 96u);
  // Every operation on a 1 x 32 layer stays inside it.
  for (const TextureOperationInfo& op : TextureOperations()) Run(op.opcode, {0, 1, 2, 3, 1, 1});
}

TEST_F(TextureGenerator, ArgumentsFromFilesStayInsideTheLayers) {
  Busy(0);
  Busy(1, 5);
  const uint32_t state = gTextureGenerator.random.state;
  const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 3e9f;
  // Layer arguments outside 0 .. 5 refuse the whole operation.
  for (float layer : {-1.0f, 6.0f, nan, huge}) {
    Run(4, {layer, 1, 2, 3});
    Run(12, {0, layer, 2, 1, 1});
    Run(44, {layer, 0, 3, 4});
    Run(42, {0, layer, 2, 1, 1});
  }
  EXPECT_EQ(gTextureGenerator.random.state, state);
  // 5.9 is layer 5: truncated toward zero.
  Run(4, {5.9f, 1, 2, 3});
  EXPECT_EQ(Pixel(5, 0, 0), (std::vector<uint8_t>{1, 2, 3}));

  const std::vector<uint8_t> layer0 = Layer(0);
  struct Case {
    int32_t opcode;
    std::vector<float> parameters;
  };
  // Each would hang, divide by zero or reach outside the layers if taken as written.
  const Case cases[] = {
      {0, {2, 0, 1, 256, 1}},
      {0, {2, -8, 1, 256}},
      {0, {2, 1e9f, 1, 256}},
      {2, {2, -1, 1, 256, 300, 1e9f}},
      {2, {2, 0, 1, 256, 256, 1e9f}},
      {5, {2, 0, 4, 1, 1, 1, 2, 2, 2}},
      {5, {2, -3, 0, 1, 1, 1}},
      {6, {2, 1, 1e9f, 1}},
      {12, {0, 1, 2, 1e9f, huge}},
      {12, {0, 1, 2, nan, -1}},
      {21, {0, 2, 1e30f, 1, 1}},
      {21, {0, 2, nan, nan, nan}},
      {23, {0, 2, huge, 0, 0}},
      {23, {0, 2, 1e38f, 1, 1}},
      {32, {0, 2, 9}},
      {32, {0, 2, -3}},
      {37, {0, 2, -1}},
      {37, {0, 2, 1e9f}},
      {38, {0, 2, -1e9f}},
      {40, {0, 2, huge, huge, nan, 1e38f}},
      {41, {0, 2, 1, 0}},
      {41, {0, 2, nan, nan}},
      {42, {0, 1, 2, 1e38f, -1e38f}},
      {44, {0, 2, 1, 40}},
      {44, {0, 2, 1, -40}},
      {45, {0, 2, 1e9f, -1e9f}},
      {46, {0, 2, 0}},
      {46, {0, 2, 5}},
      {47, {0, 2, 1e38f}},
      {7, {2, nan, -1e38f, 1e38f, nan}},
      {1, {2, 1e38f, nan, 1e38f}},
      {3, {2, nan}},
      {20, {0, 2, 1e38f, -1e38f, nan}},
      {22, {0, 2, 1e9f, -1e9f, 0}},
      {24, {0, 2, 1e38f, nan, -1}},
  };
  for (const Case& c : cases) {
    std::vector<float> p = c.parameters;
    Run(c.opcode, p);
  }
  EXPECT_EQ(Layer(0), layer0);  // only the destinations changed
}

TEST_F(TextureGenerator, RefusedAndClampedArgumentsAct) {
  Busy(0);
  Fill(2, 9, 9, 9);
  Kaleidoscope(0, 2, 5);  // no such quarter: untouched
  EXPECT_EQ(Layer(2), std::vector<uint8_t>(LayerBytes(), 9));
  Checker(2, 0, 4, {1, 1, 1}, {2, 2, 2});
  EXPECT_EQ(Layer(2), std::vector<uint8_t>(LayerBytes(), 9));
  RotateBits(0, 2, 9);  // as 8
  EXPECT_EQ(Layer(2), Layer(0));
  Noise(2, 0, 3, 256, true);
  const std::vector<uint8_t> stepZero = Layer(2);
  Noise(2, 1, 3, 256, true);
  EXPECT_EQ(Layer(2), stepZero);
  Blobs(2, 4, 100, true);
  const std::vector<uint8_t> many = Layer(2);
  Blobs(2, 4, 16, true);
  EXPECT_EQ(Layer(2), many);
  // A step larger than the layer interpolates one cell over the whole layer, wrapped.
  Noise(2, 40, 3, 256, false);
  EXPECT_NE(Layer(2), std::vector<uint8_t>(LayerBytes(), Layer(2)[0]));
}

TEST_F(TextureGenerator, ProgramsRunRecordByRecord) {
  TextureProgram program{};
  const auto set = [&](int record, int index, int32_t opcode, std::vector<float> p) {
    program.records[record].opcodes[index] = opcode;
    p.resize(kOperationParameters, 0);
    std::memcpy(program.records[record].parameters[index], p.data(), sizeof(float) * kOperationParameters);
  };
  set(0, 0, 4, {1, 10, 20, 30});
  set(0, 1, 4, {4, 1, 1, 1});  // not run: record 0 runs one operation
  program.records[0].count = 1;
  set(3, 0, 30, {1, 4});
  program.records[3].count = 1;
  set(1, 0, 4, {4, 50, 50, 50});    // record 1 would run later than 0 ...
  program.records[1].count = -5;    // ... but has no operations
  program.records[4].count = 1000;  // 100 operations of noise on layer 0 from a zero state
  RunTextureProgram(program);
  EXPECT_EQ(Pixel(4, 0, 0), (std::vector<uint8_t>{245, 235, 225}));
  EXPECT_EQ(Layer(0), std::vector<uint8_t>(LayerBytes(), 0));

  const std::vector<uint8_t> bytes = TextureProgramBytes(program);
  ASSERT_EQ(bytes.size(), 22020u);
  TextureProgram back{};
  EXPECT_TRUE(ReadTextureProgram(bytes, back));
  EXPECT_EQ(std::memcmp(&back, &program, sizeof(program)), 0);
  EXPECT_FALSE(ReadTextureProgram(std::span<const uint8_t>(bytes).first(22019), back));
  // Operation count, opcode, then p0 of the first block at 404.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 4);
  float p0;
  std::memcpy(&p0, bytes.data() + 404, 4);
  EXPECT_EQ(p0, 1.0f);
}

}  // namespace
}  // namespace glozmu

namespace glozmu {
namespace {

// Every operation on busy layers of 64 x 32, pinned by a hash of all six layers and the random
// state afterwards: the operations are tuned for speed, and the pictures must not change a byte.
TEST(TextureOperationResults, StayTheSame) {
  struct Case {
    int32_t opcode;
    std::vector<float> p;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, {4, 1, 0, 256, 1}, 0x37ffd3b86b3c7577ull},
      {0, {4, 8, 3, 64, 0}, 0x9f8a0a7413981686ull},
      {0, {4, 6, 3, 256, 1}, 0x61391bb72c5cc96full},
      {0, {4, 48, 3, 256, 1}, 0x51969a1a8202f094ull},
      {1, {4, 0.1f, 0.23f, 300}, 0x48799c96b4aeb2c6ull},
      {2, {4, 16, 5, 256, 150, 5, 1}, 0xbc016ab37ffa9be0ull},
      {2, {4, 32, 0, 128, 137, 6, 0}, 0x01b0b9c3e7c89d51ull},
      {3, {4, 1.2f}, 0x2452a0eaf27be67eull},
      {4, {4, 1, 2, 300}, 0x427b99ca5ca85cffull},
      {5, {4, 5, 3, 1, 2, 3, 250, 251, 252}, 0xbbab69fb9e0237dbull},
      {6, {4, 77, 6, 1}, 0x44363f4bd6bd011eull},
      {6, {4, 78, 20, 0}, 0x2aac056ff8ac437eull},
      {7, {4, -2.1f, -1.2f, 0.7f, 1.3f}, 0x7c725546be7e874eull},
      {8, {4, 99, 110}, 0xb3069ee3236c1835ull},
      {10, {0, 1, 4, 0.7f, -0.3f}, 0xbd470694b11af677ull},
      {11, {0, 1, 4, 1.5f, 0.9f}, 0xa13662f4dc2379f3ull},
      {12, {0, 1, 4, 0.3f, 0.6f}, 0x8f4d1382071551f6ull},
      {13, {0, 1, 4, 1, 0.8f}, 0x470fb4573ae8c1bcull},
      {14, {0, 1, 4, 0.9f, 1}, 0x0687c43de8b5ca17ull},
      {15, {0, 1, 4, 1.3f, 0.7f}, 0xf80249d5cd912fe2ull},
      {16, {0, 1, 4, 0.5f, 0.5f}, 0xf37caa775f7920a9ull},
      {17, {0, 1, 4, 2, 1}, 0x8cdd8ca614dc0f9dull},
      {20, {0, 4, 0.5f, 1.7f, 1.1f}, 0xb6ee0ff71673d17full},
      {21, {0, 4, 1.3f, 0.8f, 1.2f}, 0xc7460c3d5ca55b70ull},
      {22, {0, 4, -40, 17, 300}, 0xd08edffc6b470db5ull},
      {23, {0, 4, 200, -0.2f, 30}, 0x06aea724f53fde97ull},
      {24, {0, 4, 0.013f, 0.02f, 0.007f}, 0xb5f747e7c0c0bf68ull},
      {25, {3, 4}, 0x688747ae66f518dfull},
      {26, {3, 4}, 0x9c5dd6cb7d091c8full},
      {30, {0, 4}, 0xe03dc2f14a3df92eull},
      {31, {0, 4}, 0x1213459a2371fc4aull},
      {32, {0, 4, 3}, 0xc0264509912f7eabull},
      {33, {0, 0}, 0x530712d0d5bfa7bbull},
      {34, {0, 4}, 0x22305807c66a28e3ull},
      {35, {0, 4}, 0xcb327f2ce394c18dull},
      {36, {0, 4}, 0x89220b6b39f3f21eull},
      {37, {0, 4, 3}, 0x4533b947f1070c05ull},
      {37, {0, 4, 40}, 0x8ee8e7cb619375cdull},
      {38, {0, 4, 5}, 0xd7072706dda5be15ull},
      {39, {0, 4}, 0xf2c3ecfdd4735f7eull},
      {40, {0, 4, 0.2f, 3, 0.1f, 4}, 0xf4fe38fe4c42edabull},
      {41, {0, 4, 2, 0.4f}, 0x0721d9a3215c9b76ull},
      {42, {0, 1, 4, 0.05f, -0.03f}, 0xee15531ba390dd6aull},
      {43, {0, 4}, 0x5ebc4128a967b032ull},
      {44, {0, 4, 31, 3}, 0x1c9906c9726c069dull},
      {45, {0, 4, 5, -7}, 0x0e552ab352647712ull},
      {46, {0, 4, 3}, 0x5e110cbc298384ffull},
      {46, {0, 0, 2}, 0xde79406e8b065fdaull},
      {47, {0, 4, 20}, 0x461785e9852b484dull},
      {48, {0, 4}, 0x87e4ce836df4fb4aull},
      {49, {0, 4}, 0xbf61218be1bc273aull},
      {50, {0, 4}, 0x2c67c6b9f66be69bull},
      {51, {0, 4}, 0x9b808463b081827eull},
  };
  ResetTextureGenerator();
  ASSERT_TRUE(CreateTextureLayers(64, 32));
  Noise(0, 1, 7, 256, true);
  Noise(1, 4, 11, 256, true);
  FractalNoise(3, 16, 13, 200, 160, 4, false);
  Mandelbrot(2, -2, -1, 1, 1);
  std::vector<std::vector<uint8_t>> start;
  for (int32_t i = 0; i < kTextureLayerCount; ++i)
    start.emplace_back(LayerPixels(i), LayerPixels(i) + LayerBytes());
  for (const Case& c : cases) {
    for (int32_t i = 0; i < kTextureLayerCount; ++i)
      std::copy(start[i].begin(), start[i].end(), LayerPixels(i));
    SeedLayerRandom(4242);
    std::vector<float> p = c.p;
    p.resize(kOperationParameters, 0);
    RunTextureOperation(c.opcode, p.data());
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (int32_t i = 0; i < kTextureLayerCount; ++i)
      for (size_t k = 0; k < LayerBytes(); ++k) mix(LayerPixels(i)[k]);
    for (int k = 0; k < 4; ++k) mix(uint8_t(gTextureGenerator.random.state >> (8 * k)));
    EXPECT_EQ(hash, c.hash) << "opcode " << c.opcode << " {" << c.p[0] << ", " << c.p[1] << ", ...}";
  }
}

}  // namespace
}  // namespace glozmu
