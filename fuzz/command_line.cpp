// The one command line: arguments separated by NUL bytes, read as the player reads them and as a
// tool with commands and every kind of option would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/command_line.h"

namespace {

// Built on the first call and kept for the life of the process, so later inputs parse against the
// same spec. Its two commands differ in their counts and between them use four option kinds: flag,
// integer, choice and text.
const glozmu::cli::ProgramSpec& Tool() {
  namespace cli = glozmu::cli;
  static const cli::ProgramSpec tool{
      "glozmu-fuzz",
      "usage: glozmu-fuzz\n",
      {{"one",
        "usage: glozmu-fuzz one\n",
        0,
        2,
        {cli::Flag("--flag"), cli::Integer("--number", -5, 5)},
        nullptr},
       {"many",
        "usage: glozmu-fuzz many\n",
        1,
        cli::kAnyCount,
        {cli::Choice("--choice", {"a", "b"}), cli::Text("--text", cli::NotEmpty, "text")},
        nullptr}}};
  return tool;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments = {"glozmu"};
  std::string current;
  // The bytes "a", NUL, "b" give glozmu, a, b. The cap counts the program name; when it stops the
  // loop, current has just been cleared, so the push below adds an empty 65th argument.
  for (size_t i = 0; i < size && arguments.size() < 64; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The tail after the last NUL is an argument too, so empty input still yields one empty
  // argument.
  arguments.push_back(current);
  std::vector<const char*> argv;
  // The pointers borrow from the strings in arguments, so they are taken only once that vector has
  // stopped growing; a reallocation would leave them dangling.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  glozmu::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  glozmu::cli::ParseArguments(Tool(), static_cast<int>(argv.size()), argv.data());
  glozmu::DisplayRequest mode;
  // The last argument also goes straight to the mode parser, under both values of its flag,
  // whatever the two command-line parsers made of it.
  glozmu::ParseModeText(arguments.back(), true, mode);
  glozmu::ParseModeText(arguments.back(), false, mode);
  return 0;
}
