// The one command line of the player and every tool: `PROGRAM [COMMAND] [OPTIONS] ARGUMENTS`.
// Options are long (`--name`), written `--name value` or `--name=value` anywhere before a `--`;
// every other word is an argument (so `-` and `-5` are arguments). `-h` and `--help` show the
// program's usage, or after a command that command's help; `--version` shows one line; both win
// over anything else on the line. Whole numbers are parsed strictly (`12abc` is refused, not 12).
// A usage error is reported the same way everywhere:
//   PROGRAM[ COMMAND]: what is wrong
//   Try 'PROGRAM[ COMMAND] --help' for more information.
// Exit status: 0 success, 1 failure, 2 usage error.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// kFlag: no value. kInteger: a whole number in low..high. kChoice: one of `choices`, its index the
// number. kText: any text that `accepts` takes (all text when it is null).
enum class OptionKind { kFlag, kInteger, kChoice, kText };

struct OptionSpec {
  std::string_view name;  // with its dashes: "--seek-every"
  OptionKind kind = OptionKind::kFlag;
  int32_t low = 0, high = 0;  // the accepted range of an integer
  std::vector<std::string_view> choices;
  bool (*accepts)(std::string_view text) = nullptr;
  std::string_view wants;  // what a text value must be, for the message when `accepts` refuses it
};

OptionSpec Flag(std::string_view name);
OptionSpec Integer(std::string_view name, int32_t low, int32_t high);
OptionSpec Choice(std::string_view name, std::vector<std::string_view> choices);
OptionSpec Text(std::string_view name, bool (*accepts)(std::string_view) = nullptr,
                std::string_view wants = {});

// For Text(): anything but the empty text.
bool NotEmpty(std::string_view text);

struct OptionValue {
  std::string_view name;
  std::string text;
  int32_t number = 0;  // an integer's value, a choice's index
};

struct CommandSpec;

// What a command is run with.
struct Arguments {
  std::string_view program;  // "glozmu-archive", for messages
  const CommandSpec* command = nullptr;
  std::vector<std::string> positional;
  std::vector<OptionValue> options;  // in the order given; of a repeated option the last counts
};

constexpr int kAnyCount = INT_MAX;

struct CommandSpec {
  std::string_view name;  // "pack"; empty for the one command of a program without commands
  std::string_view help;  // `PROGRAM pack --help` (or `PROGRAM --help` without commands): the usage
                          // line first, then what it does
  int minArguments = 0;   // positional arguments
  int maxArguments = 0;
  std::vector<OptionSpec> options;
  int (*run)(const Arguments&) = nullptr;  // returns the exit status
};

struct ProgramSpec {
  std::string_view program;
  std::string_view usage;  // `PROGRAM --help`: the commands and what they do
  std::vector<CommandSpec> commands;
};

// What the line asks for: to run the command, or to end at once showing `text`.
enum class Request { kRun, kHelp, kVersion, kUsageError };

struct ParsedLine {
  Request request = Request::kRun;
  std::string text;  // the help or version text, or the usage error's message
  Arguments arguments;
};

// Reads the line and prints nothing.
ParsedLine ParseArguments(const ProgramSpec& program, int argc, const char* const* argv);

// Parses the line and runs the command. Help and version go to standard output (status 0), a usage
// error to standard error (status 2); an exception that leaves the command is a failure (status 1).
int RunProgram(const ProgramSpec& program, int argc, const char* const* argv);

// The usage error's two lines on standard error; returns kExitUsage. For a mistake only the
// command can see, such as an argument that is not what it should be.
int UsageError(const Arguments& arguments, const std::string& message);

bool HasOption(const Arguments& arguments, std::string_view name);
int32_t IntegerOption(const Arguments& arguments, std::string_view name, int32_t fallback);
// A text or choice option's text; empty when it was not given.
std::string TextOption(const Arguments& arguments, std::string_view name);

// "PROGRAM: message" on standard error.
void Warn(const Arguments& arguments, const std::string& message);
// The same, for a failure: returns kExitFailure.
int Fail(const Arguments& arguments, const std::string& message);

// A whole number in decimal with an optional sign and nothing else around it, within low..high.
bool ParseStrictInteger(std::string_view text, int32_t low, int32_t high, int32_t& out);

// "glozmu-archive 0.1.0\n": the program's name and the project's version, one line.
std::string VersionLine(std::string_view program);

}  // namespace glozmu::cli
