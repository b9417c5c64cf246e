// The command line every tool speaks: `TOOL COMMAND [OPTIONS] ARGUMENTS`, options as `--name value`
// or `--name=value` anywhere before a `--`, `-h` and `--help` (the tool's usage, or after a command
// that command's help), `--version`, whole numbers parsed strictly (`12abc` is refused, not 12),
// and the exit status 0 for success, 1 for a failure and 2 for a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

enum class OptionKind { kFlag, kInteger, kText };

struct OptionSpec {
  std::string_view name;  // with its dashes: "--seek-every"
  OptionKind kind = OptionKind::kFlag;
  int32_t low = 0, high = 0;  // the accepted range of an integer
};

struct OptionValue {
  std::string_view name;
  std::string text;
  int32_t number = 0;  // integers only
};

struct CommandSpec;

// What a command is run with.
struct ToolArguments {
  std::string_view program;  // "glozmu-archive", for messages
  const CommandSpec* command = nullptr;
  std::vector<std::string> positional;
  std::vector<OptionValue> options;  // in the order given; of a repeated option the last counts
};

struct CommandSpec {
  std::string_view name;  // "pack"
  std::string_view help;  // shown by `TOOL pack --help`: the usage line first, then what it does
  int minArguments = 0;   // positional arguments
  int maxArguments = 0;
  std::vector<OptionSpec> options;
  int (*run)(const ToolArguments&) = nullptr;  // returns the exit status
};

struct ToolSpec {
  std::string_view program;
  std::string_view usage;  // shown by `TOOL --help`, and on standard error after a usage error
  std::vector<CommandSpec> commands;
};

// Parses the command line and runs the command. Help and version go to standard output (status
// 0); a usage error is reported with the usage on standard error (status 2); an exception that
// leaves the command is reported as a failure (status 1).
int RunTool(const ToolSpec& tool, int argc, const char* const* argv);

// The parsing step of RunTool: nothing when the command is to run with arguments, else the
// status to end with at once.
std::optional<int> ParseToolCommandLine(const ToolSpec& tool, int argc, const char* const* argv,
                                        ToolArguments& arguments);

bool HasOption(const ToolArguments& arguments, std::string_view name);
int32_t IntegerOption(const ToolArguments& arguments, std::string_view name, int32_t fallback);

// "PROGRAM: message" on standard error.
void Warn(const ToolArguments& arguments, const std::string& message);
// The same, for a failure: returns kExitFailure.
int Fail(const ToolArguments& arguments, const std::string& message);

// A whole number in decimal with an optional sign and nothing else around it, within low..high.
bool ParseStrictInteger(std::string_view text, int32_t low, int32_t high, int32_t& out);

// "glozmu-archive 0.1.0": the program's name and the project's version.
std::string VersionLine(std::string_view program);

}  // namespace glozmu::cli
