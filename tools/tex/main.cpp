// glozmu-tex: texture programs for authoring. Renders .TEX programs with the engine's own
// generator, compiles the readable text form into the 22,020-byte format and prints programs back
// as text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/file_bytes.h"
#include "hwl/png_io.h"
#include "program_text.h"
#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"

namespace {

using namespace glozmu;
using cli::Arguments;

// The limits and the layer number are plain text here, while Render uses kLargestLayerSide and
// kOutputLayer; a change to those needs one here and in kRenderHelp.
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

// The text form and every operation with its arguments, after the command's usage line.
std::string ProgramHelp(const char* usageLine) {
  // The list comes from the operation table that the text parser also searches, so a new operation
  // shows up in the help by itself.
  std::string help = std::string(usageLine) + "\n" + kProgramTextFormat +
                     "\nOperations (number, name, arguments p0, p1, ...):\n";
  for (const TextureOperationInfo& op : TextureOperations()) {
    char line[64];
    // Pads names to 18 characters to line up the arguments. A name too long for the buffer is cut,
    // not overrun.
    std::snprintf(line, sizeof line, "  %2d %-18s", op.opcode, op.name);
    help += line;
    for (const char* name : op.arguments)
      if (name != nullptr) help += std::string(" ") + name;
    help += "\n";
  }
  return help;
}

// Shared by Render and Dump. On failure it returns false with error holding the full message, path
// included; on success error is left as it was.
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

int Render(const Arguments& arguments) {
  const bool raw = cli::HasOption(arguments, "--raw");
  const std::vector<std::string>& rest = arguments.positional;
  int32_t size = 0;
  // A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. Zero would pass that test
  // too, but the lower bound of 1 excludes it. The bit test runs only after parsing has succeeded.
  if (!cli::ParseStrictInteger(rest[1], 1, kLargestLayerSide, size) || (size & (size - 1)) != 0)
    return cli::UsageError(arguments, "SIZE wants a power of two from 1 to 4096, not \"" + rest[1] + "\"");
  TextureProgram program;
  std::string error;
  if (!ReadProgram(rest[0], program, error)) return cli::Fail(arguments, error);
  // The layers must exist at the requested size before the program runs on them. The result stays
  // in the global generator, from which the output layer is read below.
  CreateTextureLayers(size, size);
  RunTextureProgram(program);
  const std::vector<uint8_t>& picture = gTextureGenerator.layers.layer[kOutputLayer];
  if (raw) {
    if (!WriteFileBytes(rest[2], {reinterpret_cast<const char*>(picture.data()), picture.size()}))
      return cli::Fail(arguments, "cannot write " + rest[2]);
    return cli::kExitSuccess;
  }
  PngPicture png{size, size, true, picture};
  if (!WritePng(rest[2], png, error)) return cli::Fail(arguments, rest[2] + ": " + error);
  return cli::kExitSuccess;
}

// The output is opened only after the whole text has parsed, so a mistake in the text leaves an
// existing OUT.TEX untouched.
int Build(const Arguments& arguments) {
  const std::vector<std::string>& args = arguments.positional;
  std::string text, error;
  if (!ReadFileBytes(args[0], text)) return cli::Fail(arguments, "cannot read " + args[0]);
  TextureProgram program;
  // The parser's message starts with the line number, so this reads like clouds.txt:3: unknown
  // operation.
  if (!ParseProgramText(text, program, error)) return cli::Fail(arguments, args[0] + ":" + error);
  const std::vector<uint8_t> bytes = TextureProgramBytes(program);
  if (!WriteFileBytes(args[1], {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return cli::Fail(arguments, "cannot write " + args[1]);
  return cli::kExitSuccess;
}

// Prints to standard output, in the form that Build accepts when saved to a file.
int Dump(const Arguments& arguments) {
  TextureProgram program;
  std::string error;
  if (!ReadProgram(arguments.positional[0], program, error)) return cli::Fail(arguments, error);
  std::fputs(ProgramText(program).c_str(), stdout);
  return cli::kExitSuccess;
}

constexpr const char* kRenderHelp =
    "usage: glozmu-tex render [--raw] PROGRAM.TEX SIZE OUT\n"
    "Runs the program on SIZE x SIZE layers (a power of two from 1 to 4096) as a fresh player would\n"
    "and writes layer 4: a PNG, or with --raw its bytes, red, green, blue per pixel, row 0 first.\n";

}  // namespace

int main(int argc, char** argv) {
  // Put together at run time, unlike kRenderHelp, because these texts include the operation list.
  const std::string buildHelp = ProgramHelp(
      "usage: glozmu-tex build PROGRAM.txt OUT.TEX\nCompiles a program's text form into the 22,020-byte .TEX "
      "format.");
  const std::string dumpHelp = ProgramHelp(
      "usage: glozmu-tex dump PROGRAM.TEX\nPrints a .TEX program as text; build gives back the same bytes.");
  // The two numbers after each help text bound the positional arguments. The handlers index them
  // without checking the size, so the bounds must match what each one reads.
  const cli::ProgramSpec tool{"glozmu-tex",
                              kUsage,
                              {{"render", kRenderHelp, 3, 3, {cli::Flag("--raw")}, Render},
                               {"build", buildHelp, 2, 2, {}, Build},
                               {"dump", dumpHelp, 1, 1, {}, Dump}}};
  return cli::RunProgram(tool, argc, argv);
}
