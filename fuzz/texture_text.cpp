// The texture program text compiler (glozmu-tex build) over arbitrary text: a text it refuses
// names the line; one it accepts gives a program whose 22,020 bytes read back, and whose text form
// builds the same bytes again.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texgen/texture_layers.h"
#include "texgen/texture_program.h"
#include "tex/program_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TextureProgram program;
  std::string error;
  if (!ParseProgramText(text, program, error)) {
    if (error.empty() || !std::isdigit(static_cast<unsigned char>(error[0]))) std::abort();
    return 0;
  }
  const std::vector<uint8_t> bytes = TextureProgramBytes(program);
  TextureProgram read;
  if (bytes.size() != kTextureProgramSize || !ReadTextureProgram(std::span<const uint8_t>(bytes), read))
    std::abort();
  TextureProgram again;
  if (!ParseProgramText(ProgramText(read), again, error) || TextureProgramBytes(again) != bytes) std::abort();
  return 0;
}
