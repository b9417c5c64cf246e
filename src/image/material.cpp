/*
 * Turns the script's material lines into OpenGL textures and table entries. LoadMaterials walks
 * the script and hands each complete PARAM line to AddMaterialFromValues, which picks one of three
 * texture sources, has the texture made and appends the entry to gMaterials. One MaterialKeywords
 * object lives for the whole parse, so format, filter and wrap carry over from line to line.
 * Textures are made during the parse, so a GL context must be current and gDisplay.caps filled in
 * beforehand.
 */
#include "image/material.h"

#include <algorithm>
#include <cstdio>

#include "core/numbers.h"
#include "core/rounding.h"
#include "core/short_string.h"
#include "gl/display_state.h"
#include "image/texture.h"
#include "texgen/texture_program.h"
#include "storage/archive.h"
#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

namespace glozmu {
namespace {

// Sides of generated canvases above this are refused: the size comes straight from the script.
constexpr int32_t kMaxCanvasSide = 4096;

// Reads values[3] to values[5] without a size check, so the caller must have counted them. The
// words are compared with their case.
void ReadKeywords(const std::vector<std::string>& values, MaterialKeywords& keywords) {
  static const struct {
    const char* word;
    GLenum format;
  } formats[] = {{"RGBA", GL_RGBA}, {"RGB", GL_RGB},     {"RGBA4", GL_RGBA4},
                 {"RGB4", GL_RGB4}, {"RGBA8", GL_RGBA8}, {"RGB8", GL_RGB8}};
  for (const auto& f : formats)
    if (values[3] == f.word) keywords.format = f.format;
  if (values[4] == "MIP") keywords.filter = gDisplay.caps.mipmapFilter;
  if (values[4] == "NORMAL") keywords.filter = gDisplay.caps.plainFilter;
  if (values[4] == "NEAREST") keywords.filter = GL_NEAREST;
  if (values[5] == "REPEAT") keywords.wrap = GL_REPEAT;
  if (values[5] == "CLAMP") keywords.wrap = gDisplay.caps.edgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

// Text 0.2 gives 51; 1.01 gives 258 before the clamp brings it to 255.
uint8_t AlphaByte(const std::string& text) {
  const float alpha = float(ParseFloat(text));
  // Outside 0..1 the byte would wrap around: an alpha of 1.01 would come out nearly transparent.
  return uint8_t(std::clamp<int64_t>(RoundHalfEven(double(alpha) * 255), 0, 255));
}

// Flags are parsed as numbers, so 0.5 counts as set too.
bool NonZero(const std::string& text) { return float(ParseFloat(text)) != 0; }

// A negative side becomes 0 and gives an empty canvas instead of a huge size_t product. With both
// sides at the limit an RGB canvas takes 4096 * 4096 * 3 = 50331648 bytes.
int32_t CanvasSide(int64_t side) { return int32_t(std::clamp<int64_t>(side, 0, kMaxCanvasSide)); }

}  // namespace

MaterialTable gMaterials;

void ResetMaterials() { gMaterials = MaterialTable{}; }

int32_t FindMaterial(std::string_view name) {
  for (size_t i = 0; i < gMaterials.entries.size(); ++i)
    if (gMaterials.entries[i].name == name) return int32_t(i);
  return -1;
}

int32_t AddMaterial(Material material) {
  material.name = ShortString(material.name, kMaterialNameMax);
  gMaterials.entries.push_back(std::move(material));
  return int32_t(gMaterials.entries.size() - 1);
}

void AddMaterialFromValues(const std::vector<std::string>& values, MaterialKeywords& keywords) {
  // values[8] is the highest index read below. A short line is dropped before it can change the
  // keywords that later lines inherit.
  if (values.size() < 9) return;
  ReadKeywords(values, keywords);
  const std::string& source = values[1];
  const std::string& second = values[2];
  Material material;
  material.name = values[0];
  // ".TEX" anywhere in the source selects a texture program and a lone "?" a blank canvas. Other
  // sources are taken as image names.
  if (source.find(".TEX") != std::string::npos || source == "?") {
    int32_t width = 0, height = 0;
    if (source == "?" && second == "?") {
      AutomaticCanvasSize(width, height);
    } else {
      // A single number gives a square, which is why RenderTextureProgram needs just the width.
      width = height = ParseInteger(second);
      // A procedural texture keeps its size until upload, which squashes oversize pictures.
      if (source == "?") width = height = std::min(width, gDisplay.caps.maxTextureSize);
    }
    width = CanvasSide(width);
    height = CanvasSide(height);
    const uint8_t alpha = AlphaByte(values[6]);
    const bool invert = NonZero(values[7]), compress = NonZero(values[8]);
    // Canvases start black; a texture program paints its picture.
    std::vector<uint8_t> canvas = source == "?" ? std::vector<uint8_t>(size_t(width) * height * 3, 0)
                                                : RenderTextureProgram(source, width);
    // The canvas holds three bytes a pixel, hence the true for sourceIsRgb. The pixels are copied
    // and uploaded within the call, so the canvas may go out of scope afterwards.
    material.texture =
        CreateTextureFromPixels(canvas.data(), uint32_t(width), uint32_t(height), keywords.format,
                                keywords.filter, keywords.wrap, alpha, true, invert, compress);
    // Judged on the rounded byte: an alpha of 0.999 becomes 255 and counts as opaque.
    material.transparent = alpha < 255;
  } else if (second == "?") {
    const uint8_t alpha = AlphaByte(values[6]);
    const bool invert = NonZero(values[7]), compress = NonZero(values[8]);
    material.texture = CreateTextureFromHwl(source, keywords.format, keywords.filter, keywords.wrap, alpha,
                                            invert, compress);
    material.transparent = alpha < 255;
  } else {
    // The alpha number in values[6] is not parsed here, because the second picture supplies the
    // alpha.
    const bool invert = NonZero(values[7]), compress = NonZero(values[8]);
    material.texture = CreateTextureFromHwlWithAlpha(source, second, keywords.format, keywords.filter,
                                                     keywords.wrap, invert, compress);
    // Set without looking at the alpha picture's pixels.
    material.transparent = true;
  }
  // Appending comes last, so a number that fails to convert leaves the table as it was before this
  // line.
  AddMaterial(std::move(material));
}

void LoadMaterials(std::string_view scriptName) {
  MemoryFile file;
  if (!OpenMemoryFile(scriptName, file)) return;
  MaterialKeywords keywords;
  keywords.filter = gDisplay.caps.plainFilter;
  std::string section, line, key;
  std::vector<std::string> values;
  int32_t lineStart = file.position;
  try {
    while (file.position < file.end) {
      int32_t isSection = 0;
      NextScriptLine(file, line, isSection, &lineStart);
      if (isSection) {
        section = line;
        continue;
      }
      // The section name starts empty, so lines ahead of the first section header are skipped as
      // well.
      if (line.empty() || section != "MATERIALS") continue;
      // The split must stay on the left of the &&: it fills key and values, which the right side
      // and the call then use.
      if (SplitScriptLine(line, key, values) >= 9 && key == "PARAM") AddMaterialFromValues(values, keywords);
    }
  } catch (ConversionError& error) {
    // Fatal for loading: the top level reports it with the script's name as the engine matches it
    // and the line; the slot must not stay taken meanwhile.
    AttachLocation(error, NormalizeArchiveName(scriptName), MemoryFileLineNumber(file, lineStart));
    // Closing waits until the line number has been worked out, since that still reads the open
    // file.
    CloseMemoryFile(file);
    throw;
  }
  CloseMemoryFile(file);
}

}  // namespace glozmu
