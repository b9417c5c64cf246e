// The player's command line: arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments = {"glozmu"};
  std::string current;
  for (size_t i = 0; i < size && arguments.size() < 64; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  glozmu::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  glozmu::DisplayRequest mode;
  glozmu::ParseModeText(arguments.back(), true, mode);
  glozmu::ParseModeText(arguments.back(), false, mode);
  return 0;
}
