// The readable text form of texture programs: records as sections, one operation a line by name
// with named arguments. ProgramText writes every byte of a program back, so that text made from a
// program builds the same 22,020 bytes.
#pragma once

#include <string>
#include <string_view>

#include "texgen/texture_layers.h"

namespace glozmu {

// The whole text form, for --help.
extern const char* const kProgramTextFormat;

// False with "LINE: what is wrong" in error when the text is not a program.
bool ParseProgramText(std::string_view text, TextureProgram& program, std::string& error);
std::string ProgramText(const TextureProgram& program);

}  // namespace glozmu
