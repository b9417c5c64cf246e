/*
 * Builds materials from value lists, script text and texture programs, and checks the resulting
 * textures by reading them back from OpenGL. The fixture writes images, programs and scripts into
 * a temporary data directory. AddMaterialFromValues or LoadMaterials then appends to
 * gMaterials.entries, and the tests query whichever texture is bound to GL_TEXTURE_2D. Materials,
 * archive, memory files, data directory and display settings are global, so they are reset before
 * each test. Keyword state is passed between calls too, which makes the order of lines matter.
 */
#include "image/material.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "gl/display_state.h"
#include "hwl/hwl_encoder.h"
#include "texgen/texture_program.h"
#include "storage/archive.h"
#include "storage/data_directory.h"
#include "storage/memory_file.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

// The GL queries below take no texture name. They read the current GL_TEXTURE_2D binding, so a
// test has to call Add or bind the texture itself first.
class MaterialLibrary : public testing::GlTest {
 protected:
  // The base fixture goes first because it may skip or fail the test, and then the rest of the
  // setup must not run. The capabilities are set after ResetDisplayState, which would otherwise
  // overwrite them. The limit of 512 is what the oversize cases in CanvasSizes run into, and edge
  // clamping is what turns CLAMP into GL_CLAMP_TO_EDGE.
  void SetUp() override {
    testing::GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetMaterials();
    ResetArchive();
    ResetMemoryFiles();
    ResetDataDirectory();
    ResetDisplayState();
    gDisplay.caps.edgeClampSupported = true;
    gDisplay.caps.maxTextureSize = 512;
    SetDataDirectory(dir_.path());
    WriteImage("LOGO.HWL", 32, 16, true, 150);
    WriteImage("MASK.HWL", 32, 16, false, 255);
  }
  // CanvasSizes switches the windowed flag, so it is cleared explicitly here as well as resetting
  // the display state.
  void TearDown() override {
    ResetDisplayState();
    gDisplay.windowed = false;
  }
  // Writes a picture in which each byte has the same value, so a test can check one texel instead
  // of the whole image. The string is built from iterators and serves as a byte container, so zero
  // bytes in the encoded file do not cut it short.
  void WriteImage(const std::string& name, int w, int h, bool colour, uint8_t value) {
    const std::vector<uint8_t> pixels(size_t(w) * h * (colour ? 3 : 1), value);
    const std::vector<uint8_t> file = EncodeHwlImage(pixels.data(), w, h, colour, {}, nullptr);
    dir_.Write(name, std::string(file.begin(), file.end()));
  }
  // Adds one line and returns the new material, bound.
  const Material& Add(const std::vector<std::string>& values) {
    // The returned reference points into gMaterials.entries, so use it before the next Add, which
    // may move the entries. The same keywords_ object goes into each call, which lets a line
    // inherit keywords from the one before it.
    const size_t before = gMaterials.entries.size();
    AddMaterialFromValues(values, keywords_);
    EXPECT_EQ(gMaterials.entries.size(), before + 1);
    return gMaterials.entries.back();
  }
  static GLint Parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }
  // Asks about mipmap level 0. A texture without a picture reports a width and height of 0.
  static GLint Level(GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
  }
  // Leaves the given texture bound, so later Parameter and Level calls refer to it. For a texture
  // without a picture the buffer is empty and at(3) throws, which is why ImageMaterials does not
  // call this for GONE.
  static uint8_t FirstAlpha(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<uint8_t> texels(size_t(Level(GL_TEXTURE_WIDTH)) * Level(GL_TEXTURE_HEIGHT) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels.at(3);
  }

  testing::TempDir dir_;
  MaterialKeywords keywords_;
};

TEST_F(MaterialLibrary, ImageMaterials) {
  // The values are name, picture file, alpha image, format, filter, wrap mode and opacity,
  // followed by two further numbers. A "?" as alpha image means there is none, so an opacity of 1
  // leaves this material opaque.
  const Material& logo = Add({"LOGO", "LOGO.HWL", "?", "RGBA", "MIP", "CLAMP", "1", "0", "1"});
  EXPECT_EQ(logo.name, "LOGO");
  EXPECT_FALSE(logo.transparent);
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GLint(gDisplay.caps.mipmapFilter));
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH), 32);
  EXPECT_EQ(FirstAlpha(logo.texture), 255);

  struct Case {
    std::vector<std::string> values;
    bool transparent;
    uint8_t alpha;
  };
  // Transparency follows from the opacity or from the presence of an alpha value. HALF has no
  // alpha image, and its opacity of 0.5 is stored as 128. MASKED has an opacity of only 0.1, yet
  // its texels hold 255, because the mask supplies the alpha instead of the opacity.
  const Case cases[] = {
      {{"HALF", "LOGO.HWL", "?", "RGBA", "NORMAL", "REPEAT", "0.5", "0", "0"}, true, 128},
      {{"FULL", "LOGO.HWL", "?", "RGBA", "NORMAL", "REPEAT", "1", "0", "0"}, false, 255},
      // An alpha image makes a material transparent even when it is all 255.
      {{"MASKED", "LOGO.HWL", "MASK.HWL", "RGBA", "NORMAL", "REPEAT", "0.1", "0", "0"}, true, 255},
      // An empty alpha name: opaque, still transparent.
      {{"EMPTY", "LOGO.HWL", "", "RGBA", "NORMAL", "REPEAT", "0.1", "0", "0"}, true, 255},
      // A missing file still makes a (picture-less) texture.
      {{"GONE", "NOWHERE.HWL", "?", "RGBA", "NORMAL", "REPEAT", "0.2", "0", "0"}, true, 0},
  };
  for (const Case& c : cases) {
    const Material& m = Add(c.values);
    EXPECT_EQ(m.transparent, c.transparent) << c.values[0];
    if (c.values[0] != "GONE") {
      EXPECT_EQ(FirstAlpha(m.texture), c.alpha) << c.values[0];
    }
  }
}

// With "?" as the picture the material is an empty canvas, and the third value is its side instead
// of an alpha image. A side of "?" depends on the display mode, 4096 is cut to the 512 limit, and
// -5 gives a texture without a picture. GRAB is added five times, since a repeated name still
// makes a new entry.
TEST_F(MaterialLibrary, CanvasSizes) {
  struct Case {
    bool windowed;
    std::string size;
    int32_t width, height;
  };
  // The test window is 256 x 256: full screen covers it with 256 x 256 (128 doubled once).
  const Case cases[] = {{false, "?", 256, 256},
                        {true, "?", 512, 512},
                        {false, "64", 64, 64},
                        {false, "4096", 512, 512},
                        {false, "-5", 0, 0}};
  for (const Case& c : cases) {
    gDisplay.windowed = c.windowed;
    const Material& m = Add({"GRAB", "?", c.size, "RGB", "NORMAL", "CLAMP", "1", "0", "0"});
    EXPECT_FALSE(m.transparent);
    EXPECT_EQ(Level(GL_TEXTURE_WIDTH), c.width) << c.size;
    EXPECT_EQ(Level(GL_TEXTURE_HEIGHT), c.height) << c.size;
  }
  // A missing texture program gives a black canvas of its size; oversize ones are squashed at upload.
  Add({"CLOUDS", "CLOUDS.TEX", "128", "RGB", "NEAREST", "REPEAT", "0.5", "0", "0"});
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH), 128);
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  // An opacity of 0.5 makes the material transparent even though its RGB format has no alpha
  // channel.
  EXPECT_TRUE(gMaterials.entries.back().transparent);
  Add({"BIG", "BIG.TEX", "1024", "RGB", "NEAREST", "REPEAT", "1", "0", "0"});
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH), 512);
}

TEST_F(MaterialLibrary, TextureProgramsPaintTheirMaterials) {
  // Record 1: a checker of 4 x 2 cells on layer 2, inverted into the output layer 4.
  TextureProgram program{};
  TextureProgramRecord& record = program.records[1];
  record.count = 2;
  record.opcodes[0] = 5;
  // The values are the target layer 2, cells 4 texels wide and 2 high, then colour 1 (10, 20, 30)
  // and colour 2 (200, 100, 50).
  const float checker[kOperationParameters] = {2, 4, 2, 10, 20, 30, 200, 100, 50};
  std::copy(checker, checker + kOperationParameters, record.parameters[0]);
  record.opcodes[1] = 30;
  record.parameters[1][0] = 2;
  record.parameters[1][1] = 4;
  const std::vector<uint8_t> bytes = TextureProgramBytes(program);
  dir_.Write("tex/check.tex", std::string(bytes.begin(), bytes.end()));
  dir_.Write("tex/short.tex", std::string(bytes.begin(), bytes.end() - 1));

  // The files are written in lower case with forward slashes but named in upper case with
  // backslashes, so this also covers how data paths are matched.
  dir_.Write("scr/script_quince.ini",
             "[MATERIALS]\r\nPARAM = CHECK, TEX\\CHECK.TEX, 16, RGBA, NEAREST, REPEAT, 0.5, 0, 0\r\n");
  LoadMaterials("scr\\script_quince.ini");
  ASSERT_EQ(FindMaterial("CHECK"), 0);
  const Material& m = gMaterials.entries[0];
  EXPECT_TRUE(m.transparent);
  const std::vector<uint8_t> texels = testing::ReadTexture(m.texture, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The first cell has colour 2 (200, 100, 50), inverted.
      const bool second = (x / 4 + y / 2) % 2 == 0;
      // Texel (0, 0) has an even cell sum and so colour 2, inverted to 255 - 200 = 55, 155 and
      // 205. Texel (4, 0) has the sum 1 and so colour 1, inverted to 245, 235 and 225. The alpha
      // of 128 comes from the opacity of 0.5.
      const uint8_t* t = &texels[size_t(y * 16 + x) * 4];
      const std::vector<uint8_t> expected =
          second ? std::vector<uint8_t>{55, 155, 205, 128} : std::vector<uint8_t>{245, 235, 225, 128};
      ASSERT_EQ(std::vector<uint8_t>(t, t + 4), expected) << x << "," << y;
    }
  // A program one byte short and a side that is not a power of two are refused: black canvases.
  for (const auto& [source, size] : {std::pair{"TEX\\SHORT.TEX", 8}, std::pair{"TEX\\CHECK.TEX", 12}}) {
    const Material& refused =
        Add({"REFUSED", source, std::to_string(size), "RGB", "NEAREST", "REPEAT", "1", "0", "0"});
    // Refusing the program does not refuse the material: it is still added, with a canvas of the
    // requested side.
    EXPECT_EQ(Level(GL_TEXTURE_WIDTH), size);
    const std::vector<uint8_t> black = testing::ReadTexture(refused.texture, size, size);
    for (size_t i = 0; i < black.size(); i += 4)
      ASSERT_EQ(black[i] + black[i + 1] + black[i + 2], 0) << source;
  }
}

TEST_F(MaterialLibrary, KeywordsCarryOverAndNamesAreFoundExactly) {
  // Unknown keywords on the first line give RGBA, the plain filter and REPEAT.
  Add({"A", "?", "16", "RGBX", "SMOOTH", "WRAP", "1", "0", "0"});
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GLint(gDisplay.caps.plainFilter));
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
  // Values passed directly to AddMaterialFromValues are compared with case, so "rgb", "Nearest"
  // and "clamp" on the next line count as unknown and leave RGB8, NEAREST and CLAMP in force.
  Add({"B", "?", "16", "RGB8", "NEAREST", "CLAMP", "1", "0", "0"});
  // ... and later unknown keywords keep the previous line's.
  Add({"B", "?", "16", "rgb", "Nearest", "clamp", "1", "0", "0"});
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

  // Entries 1 and 2 are both called B, and the search returns the first. A name has to match in
  // full: "AB" finds nothing and gives -1.
  EXPECT_EQ(FindMaterial("B"), 1);
  EXPECT_EQ(FindMaterial("A"), 0);
  EXPECT_EQ(FindMaterial("AB"), -1);
  const std::string longName(120, 'N');
  // Names are cut to 100 characters.
  Add({longName, "?", "16", "RGB", "NEAREST", "CLAMP", "1", "0", "0"});
  EXPECT_EQ(gMaterials.entries.back().name.size(), 100u);

  const size_t count = gMaterials.entries.size();
  // A line with fewer than nine values is ignored without an error, whereas a malformed number in
  // a complete line throws.
  AddMaterialFromValues({"SHORT", "?", "16", "RGB", "NEAREST", "CLAMP", "1", "0"}, keywords_);
  EXPECT_EQ(gMaterials.entries.size(), count);
  EXPECT_THROW(AddMaterialFromValues({"BAD", "?", "16", "RGB", "MIP", "CLAMP", "X", "0", "0"}, keywords_),
               ConversionError);
  EXPECT_THROW(AddMaterialFromValues({"BAD", "?", "LARGE", "RGB", "MIP", "CLAMP", "1", "0", "0"}, keywords_),
               ConversionError);
}

TEST_F(MaterialLibrary, LoadsTheMaterialsSectionOfTheScript) {
  // Only three of these lines become materials. Section names match in any case, indentation and
  // trailing comments are dropped, and a tenth value is ignored. The lines in other sections, the
  // commented line, the one with eight values and the one with another key add nothing.
  dir_.Write("scr/script_quince.ini",
             "[SPRITES]\r\n"
             "PARAM = NOTME, ?, 16, RGB, NORMAL, CLAMP, 1, 0, 0\r\n"
             "[Materials]\r\n"
             "  param = logo, logo.hwl, ?, rgba, mip, clamp, 1, 0, 1 // the title\r\n"
             "// PARAM = COMMENTED, ?, 16, RGB, NORMAL, CLAMP, 1, 0, 0\r\n"
             "PARAM = EIGHT, ?, 16, RGB, NORMAL, CLAMP, 1, 0\r\n"
             "OTHER = X, ?, 16, RGB, NORMAL, CLAMP, 1, 0, 0\r\n"
             "PARAM = GRAB, ?, 16, RGB, NORMAL, REPEAT, 0.5, 0, 0, EXTRA\r\n"
             "PARAM = LOGO, ?, 32, FOO, BAR, BAZ, 1, 0, 0\r\n"
             "[3DS]\r\n"
             "PARAM = NOTME, ?, 16, RGB, NORMAL, CLAMP, 1, 0, 0\r\n");
  LoadMaterials("SCR\\SCRIPT_QUINCE.INI");
  const auto& entries = gMaterials.entries;
  ASSERT_EQ(entries.size(), 3u);
  // The script says "logo" in lower case, so loading converts the text to upper case. That is also
  // why lower-case keywords work in a script.
  EXPECT_EQ(entries[0].name, "LOGO");
  EXPECT_FALSE(entries[0].transparent);
  EXPECT_EQ(entries[1].name, "GRAB");
  EXPECT_TRUE(entries[1].transparent);
  // The third entry is called LOGO too, but the first one is found.
  EXPECT_EQ(FindMaterial("LOGO"), 0);
  // The last line's unknown keywords keep GRAB's RGB, NORMAL and REPEAT.
  glBindTexture(GL_TEXTURE_2D, entries[2].texture);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH), 32);
  EXPECT_EQ(Parameter(GL_TEXTURE_MIN_FILTER), GLint(gDisplay.caps.plainFilter));
  EXPECT_EQ(Parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);

  // A bad number ends loading; the memory file is given back.
  dir_.Write("bad.ini", "[MATERIALS]\r\nPARAM = A, ?, 16, RGB, NORMAL, CLAMP, HALF, 0, 0\r\n");
  EXPECT_THROW(LoadMaterials("BAD.INI"), ConversionError);
  LoadMaterials("scr\\script_quince.ini");
  // Loading appends rather than replaces: three entries from the first load, none from the failed
  // one and three more from this one.
  EXPECT_EQ(gMaterials.entries.size(), 6u);
}

// A bad number names the script and the line it is on, counted the way lines are read: blank and
// comment lines count, a line longer than 255 characters counts once, and the byte after a
// carriage return belongs to the line end whatever it is.
TEST_F(MaterialLibrary, ConversionErrorsNameTheScriptAndTheLine) {
  const std::string bad = "PARAM = A, ?, 16, RGB, NORMAL, CLAMP, HALF, 0, 0\r\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"[MATERIALS]\r\n" + bad, "SCR\\SCRIPT_QUINCE.INI:2: \"HALF\" is an invalid float"},
      {"// materials\r\n\r\n[SPRITES]\r\nPARAM = S, X\r\n" + std::string(300, ' ') + "\r\n[MATERIALS]\r\n" +
           "PARAM = LOGO, LOGO.HWL, ?, RGBA, MIP, CLAMP, 1, 0, 1\r\n  \r\n// next\r\n" + "OTHER = 1\r\n\r\n" +
           bad,
       "SCR\\SCRIPT_QUINCE.INI:12: \"HALF\" is an invalid float"},
      {"[MATERIALS]\r\r\r\nPARAM = B, ?, WIDE, RGB, NORMAL, CLAMP, 1, 0, 0\r\n",
       "SCR\\SCRIPT_QUINCE.INI:3: \"WIDE\" is an invalid integer"},
  };
  for (const auto& c : cases) {
    // The second case adds LOGO before it reaches its bad line, so each case starts from an empty
    // list.
    ResetMaterials();
    dir_.Write("scr/script_quince.ini", c.text);
    try {
      // The path is given in lower case, but the message is expected to name the script in upper
      // case.
      LoadMaterials("scr\\script_quince.ini");
      ADD_FAILURE() << "no conversion error: " << c.message;
    } catch (const ConversionError& e) {
      EXPECT_EQ(DescribeConversionError(e), c.message);
    }
  }
}

}  // namespace
}  // namespace glozmu
