// glozmu-tex: texture programs for authoring. Renders .TEX programs with the engine's own
// generator, compiles the readable text form into the 22,020-byte format and prints programs back
// as text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/numbers.h"
#include "hwl/png_io.h"
#include "image/texture_layers.h"
#include "image/texture_program.h"
#include "program_text.h"

namespace {

using namespace glozmu;

constexpr const char* kUsage =
    "usage: glozmu-tex render [--raw] PROGRAM.TEX SIZE OUT\n"
    "       glozmu-tex build PROGRAM.txt OUT.TEX\n"
    "       glozmu-tex dump PROGRAM.TEX\n"
    "\n"
    "render  runs the program on SIZE x SIZE layers (a power of two from 1 to 4096) as a fresh\n"
    "        player would and writes layer 4: a PNG, or with --raw its bytes, red, green, blue per\n"
    "        pixel, row 0 first.\n"
    "build   compiles a program's text form into the 22,020-byte .TEX format.\n"
    "dump    prints a .TEX program as text; build gives back the same bytes.\n"
    "\n"
    "Run glozmu-tex build --help for the text form and the operations.\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "glozmu-tex: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "glozmu-tex: %s\n", message.c_str());
  return 1;
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "-h" || a == "--help") return true;
  return false;
}

// The text form and every operation with its arguments.
void PrintProgramHelp() {
  std::printf("%s\nOperations (number, name, arguments p0, p1, ...):\n", kProgramTextFormat);
  for (const TextureOperationInfo& op : TextureOperations()) {
    std::printf("  %2d %-18s", op.opcode, op.name);
    for (const char* name : op.arguments)
      if (name != nullptr) std::printf(" %s", name);
    std::printf("\n");
  }
}

bool ReadProgram(const std::string& path, TextureProgram& program, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  if (!ReadTextureProgram(bytes, program)) {
    error = path + ": " + std::to_string(bytes.size()) + " bytes, shorter than a program (22,020)";
    return false;
  }
  return true;
}

int Render(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return std::fputs(kUsage, stdout), 0;
  bool raw = false;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--raw")
      raw = true;
    else
      rest.push_back(a);
  }
  if (rest.size() != 3) return Usage("render takes PROGRAM.TEX SIZE OUT");
  int32_t size = 0;
  if (!TryParseInteger(rest[1], size) || size < 1 || size > kLargestLayerSide || (size & (size - 1)) != 0)
    return Usage("\"" + rest[1] + "\" is not a power of two from 1 to 4096");
  TextureProgram program;
  std::string error;
  if (!ReadProgram(rest[0], program, error)) return Fail(error);
  CreateTextureLayers(size, size);
  RunTextureProgram(program);
  const std::vector<uint8_t>& picture = gTextureGenerator.layers.layer[kOutputLayer];
  if (raw) {
    if (!WriteFileBytes(rest[2], {reinterpret_cast<const char*>(picture.data()), picture.size()}))
      return Fail("cannot write " + rest[2]);
    return 0;
  }
  PngPicture png{size, size, true, picture};
  if (!WritePng(rest[2], png, error)) return Fail(rest[2] + ": " + error);
  return 0;
}

int Build(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return PrintProgramHelp(), 0;
  if (args.size() != 2) return Usage("build takes PROGRAM.txt OUT.TEX");
  std::string text, error;
  if (!ReadFileBytes(args[0], text)) return Fail("cannot read " + args[0]);
  TextureProgram program;
  if (!ParseProgramText(text, program, error)) return Fail(args[0] + ":" + error);
  const std::vector<uint8_t> bytes = TextureProgramBytes(program);
  if (!WriteFileBytes(args[1], {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return Fail("cannot write " + args[1]);
  return 0;
}

int Dump(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return PrintProgramHelp(), 0;
  if (args.size() != 1) return Usage("dump takes PROGRAM.TEX");
  TextureProgram program;
  std::string error;
  if (!ReadProgram(args[0], program, error)) return Fail(error);
  std::fputs(ProgramText(program).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("a command is needed");
  const std::string command = argv[1];
  if (command == "-h" || command == "--help") return std::fputs(kUsage, stdout), 0;
  if (command == "--version") return std::printf("glozmu-tex %s\n", GLOZMU_VERSION), 0;
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "render") return Render(args);
  if (command == "build") return Build(args);
  if (command == "dump") return Dump(args);
  return Usage("unknown command " + command);
}
