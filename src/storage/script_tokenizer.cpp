/*
 * Turns raw script text into section names, keys and value lists. NextScriptLine pulls cleaned
 * lines through ReadScriptLine until one has text, and SplitScriptLine then takes a data line
 * apart. The only state between calls is the position inside the MemoryFile, which moves forward
 * with each line read.
 */
#include "storage/script_tokenizer.h"

#include "core/short_string.h"

namespace glozmu {

namespace {

// Only the space character counts; tabs stay part of the text.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ReadScriptLine(MemoryFile& file) {
  std::string line = ReadMemoryFileLine(file);
  UpperCaseAscii(line);
  std::string_view text = line;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.starts_with("//")) return {};
  text = text.substr(0, text.find("//"));
  return std::string(TrimSpaces(text));
}

void NextScriptLine(MemoryFile& file, std::string& line, int32_t& isSection, int32_t* lineStart) {
  isSection = 0;
  line.clear();
  while (line.empty() && file.position < file.end) {
    // Written again for each line tried, so after skipped blank lines it holds the start of the
    // line returned.
    if (lineStart != nullptr) *lineStart = file.position;
    line = ReadScriptLine(file);
  }
  // A header needs a name between its brackets: "[]" comes back as ordinary text with isSection 0.
  if (line.size() < 3) return;
  if (line.front() == '[' && line.back() == ']') {
    line = line.substr(1, line.size() - 2);
    isSection = 1;
  }
}

int32_t SplitScriptLine(const std::string& line, std::string& key, std::vector<std::string>& values) {
  values.clear();
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    key = line;
    return 0;
  }
  std::string_view head(line.data(), equals);
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  key = std::string(head);
  std::string_view rest = std::string_view(line).substr(equals + 1);
  if (rest.empty()) return 0;
  // Empty pieces count: "A=1,,2" gives "1", an empty value and "2", and returns 3.
  for (;;) {
    const size_t comma = rest.find(',');
    values.emplace_back(TrimSpaces(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return int32_t(values.size());
}

}  // namespace glozmu
