// ScriptTokenizer: the line format of the text script shared by the material, scene and sprite
// parsers. Lines are cleaned (upper-cased, `//` comments and outer spaces removed), `[NAME]` lines
// are section headers and data lines split into KEY = value, value, ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/memory_file.h"

namespace glozmu {

// The next physical line, cleaned; may be empty.
std::string ReadScriptLine(MemoryFile& file);

// The next non-empty cleaned line; a header comes back without its brackets and isSection = 1.
// At the end of the file the line is empty and isSection 0. lineStart, when given, receives the
// buffer offset where that line begins (MemoryFileLineNumber turns it into a line number).
void NextScriptLine(MemoryFile& file, std::string& line, int32_t& isSection, int32_t* lineStart = nullptr);

// key = the text before the first `=`; values = the comma-separated pieces after it, each without
// outer spaces. Returns the count of values (0 without `=` or with nothing after it). The count
// has no bound: callers with a fixed array ignore the excess.
int32_t SplitScriptLine(const std::string& line, std::string& key, std::vector<std::string>& values);

}  // namespace glozmu
