/*
 * Turns a tool's argument words into a command with its options and arguments, then runs it.
 * RunTool has ParseToolCommandLine fill a ToolArguments; a returned status ends the run there,
 * otherwise the command's function receives the filled struct and can query it through HasOption
 * and IntegerOption. Parsing itself prints help, version and usage errors. The struct points into
 * the ToolSpec for the command and the program and option names, so the spec must outlive it.
 */
#include "cli/tool_command_line.h"

#include <cstdio>
#include <exception>

#include "core/numbers.h"
#include "core/version.h"

namespace glozmu::cli {

namespace {

// Writes by length, because a string_view need not end in a null byte.
void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The command is named only once parsing has found it; the caller passes the help text that fits
// that stage and can return the result as the exit status.
int UsageError(const ToolArguments& arguments, std::string_view help, const std::string& message) {
  std::string where(arguments.program);
  if (arguments.command != nullptr) where += " " + std::string(arguments.command->name);
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  Print(stderr, help);
  return kExitUsage;
}

const CommandSpec* FindCommand(const ToolSpec& tool, std::string_view name) {
  for (const CommandSpec& command : tool.commands)
    if (command.name == name) return &command;
  return nullptr;
}

const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  for (const OptionSpec& option : command.options)
    if (option.name == name) return &option;
  return nullptr;
}

std::string CountText(int count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

}  // namespace

// On refusal `out` keeps its old value. Trailing spaces and letters fail the digit check in
// TryParseInteger, and a number outside low..high is refused, not clamped.
bool ParseStrictInteger(std::string_view text, int32_t low, int32_t high, int32_t& out) {
  // The shared parser forgives leading spaces; here nothing but the number may be given.
  if (text.empty() || text.front() == ' ') return false;
  int32_t value = 0;
  if (!TryParseInteger(text, value) || value < low || value > high) return false;
  out = value;
  return true;
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + kProjectVersion + "\n";
}

// An empty result means run the command; a status, 0 included, means the output is already
// printed. The command must be found before the options, since it holds the list they are checked
// against.
std::optional<int> ParseToolCommandLine(const ToolSpec& tool, int argc, const char* const* argv,
                                        ToolArguments& arguments) {
  arguments = ToolArguments{};
  arguments.program = tool.program;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError(arguments, tool.usage, "no command given");
  const std::string_view first = args.front();
  if (first == "--help" || first == "-h") {
    Print(stdout, tool.usage);
    return kExitSuccess;
  }
  if (first == "--version") {
    Print(stdout, VersionLine(tool.program));
    return kExitSuccess;
  }
  const CommandSpec* command = FindCommand(tool, first);
  if (command == nullptr)
    return UsageError(arguments, tool.usage, "unknown command \"" + std::string(first) + "\"");
  arguments.command = command;
  // Help and version win over everything else on the line, mistakes included.
  for (const std::string_view arg : args) {
    // Words after `--` are plain arguments, so `pack -- --help` does not ask for help.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      Print(stdout, command->help);
      return kExitSuccess;
    }
    if (arg == "--version") {
      Print(stdout, VersionLine(tool.program));
      return kExitSuccess;
    }
  }
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // The size test guards front() against an empty word and makes a lone `-` an argument. A word
    // such as `-5` is looked up as an option unless `--` came before it.
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      arguments.positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string_view> value;
    // Splits at the first `=`: `--name=a=b` gives the value `a=b`, and `--name=` gives an empty
    // value instead of taking the next word.
    if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const OptionSpec* option = FindOption(*command, arg);
    if (option == nullptr) return UsageError(arguments, command->help, "unknown option " + std::string(arg));
    OptionValue given{option->name, "", 0};
    if (option->kind == OptionKind::kFlag) {
      if (value) return UsageError(arguments, command->help, std::string(arg) + " takes no value");
    } else {
      if (!value) {
        if (i + 1 >= args.size())
          return UsageError(arguments, command->help, std::string(arg) + " needs a value");
        // Takes the next word even if it starts with a dash, so an integer option can be given
        // `-5`; advancing i keeps the word from being read again.
        value = args[++i];
      }
      given.text = std::string(*value);
      if (option->kind == OptionKind::kInteger &&
          !ParseStrictInteger(given.text, option->low, option->high, given.number))
        return UsageError(arguments, command->help,
                          std::string(arg) + " wants a whole number from " + std::to_string(option->low) +
                              " to " + std::to_string(option->high) + ", not \"" + given.text + "\"");
    }
    arguments.options.push_back(std::move(given));
  }
  const int count = int(arguments.positional.size());
  if (count < command->minArguments || count > command->maxArguments) {
    // Bounds 2 and 2 read "2 arguments"; 1 and 3 read "1 to 3 arguments".
    const std::string wanted =
        command->minArguments == command->maxArguments
            ? CountText(command->minArguments)
            : std::to_string(command->minArguments) + " to " + CountText(command->maxArguments);
    return UsageError(arguments, command->help, "wants " + wanted + ", got " + std::to_string(count));
  }
  return std::nullopt;
}

int RunTool(const ToolSpec& tool, int argc, const char* const* argv) {
  ToolArguments arguments;
  // Tests whether a status is present, not its value, so the 0 from help also ends the run.
  if (const std::optional<int> status = ParseToolCommandLine(tool, argc, argv, arguments)) return *status;
  try {
    return arguments.command->run(arguments);
  } catch (const std::exception& error) {
    return Fail(arguments, error.what());
  }
}

bool HasOption(const ToolArguments& arguments, std::string_view name) {
  for (const OptionValue& option : arguments.options)
    if (option.name == name) return true;
  return false;
}

int32_t IntegerOption(const ToolArguments& arguments, std::string_view name, int32_t fallback) {
  // The loop runs to the end so that a later repeat overwrites an earlier one: 3 and then 7 gives
  // 7.
  int32_t value = fallback;
  for (const OptionValue& option : arguments.options)
    if (option.name == name) value = option.number;
  return value;
}

void Warn(const ToolArguments& arguments, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n", int(arguments.program.size()), arguments.program.data(),
               message.c_str());
}

int Fail(const ToolArguments& arguments, const std::string& message) {
  Warn(arguments, message);
  return kExitFailure;
}

}  // namespace glozmu::cli
