/*
 * Matches a command line against a program's table of commands and options, then runs the chosen
 * command and returns its exit code. RunProgram leads: ParseArguments settles the command, looks
 * for help and version, and passes the remaining words to ParseCommand, which checks and stores
 * them. A running command then asks for its options by name through HasOption, IntegerOption and
 * TextOption. Help and version text goes to standard output, errors and warnings to standard
 * error.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

#include "core/numbers.h"
#include "core/version.h"

namespace glozmu::cli {

namespace {

// Writes by length, because a string_view need not end in a null character.
void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

bool IsHelp(std::string_view word) { return word == "--help" || word == "-h"; }

// Long options only: a lone `-`, `-5` or `-x` is an argument like any other word.
bool IsOption(std::string_view word) { return word.size() > 2 && word.starts_with("--"); }

// The result points into the program's own table, so the ProgramSpec has to outlive the Arguments
// that keep it.
const CommandSpec* FindCommand(const ProgramSpec& program, std::string_view name) {
  for (const CommandSpec& command : program.commands)
    if (command.name == name) return &command;
  return nullptr;
}

// Names are compared whole, leading dashes included, so an abbreviated option is unknown.
const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  for (const OptionSpec& option : command.options)
    if (option.name == name) return &option;
  return nullptr;
}

// An option may be repeated and the last one counts: after `--size 1 --size 2` the value is 2.
// Earlier ones were still checked while parsing.
const OptionValue* LastGiven(const Arguments& arguments, std::string_view name) {
  const OptionValue* last = nullptr;
  for (const OptionValue& option : arguments.options)
    if (option.name == name) last = &option;
  return last;
}

std::string CountText(int count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "a, b, c or d"
std::string ListOfChoices(const std::vector<std::string_view>& choices) {
  std::string list;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
    list += choices[i];
  }
  return list;
}

// Whether the value fits the option; the number it stands for goes into `given`.
bool TakeValue(const OptionSpec& option, OptionValue& given) {
  switch (option.kind) {
    case OptionKind::kInteger:
      return ParseStrictInteger(given.text, option.low, option.high, given.number);
    case OptionKind::kChoice:
      for (size_t i = 0; i < option.choices.size(); ++i) {
        if (option.choices[i] != given.text) continue;
        // A choice is stored as its place in the list: with the choices low and high, "high"
        // becomes 1.
        given.number = int32_t(i);
        return true;
      }
      return false;
    case OptionKind::kText:
      // Without a check function any text will do, the empty one included.
      return option.accepts == nullptr || option.accepts(given.text);
    case OptionKind::kFlag:
      break;
  }
  return true;
}

// Completes the message "--size wants ..., not ...". Ranges and choices are worded from the spec
// itself, while a text option brings its own wording.
std::string WhatItWants(const OptionSpec& option) {
  switch (option.kind) {
    case OptionKind::kInteger:
      return "a whole number from " + std::to_string(option.low) + " to " + std::to_string(option.high);
    case OptionKind::kChoice:
      return ListOfChoices(option.choices);
    case OptionKind::kText:
    case OptionKind::kFlag:
      break;
  }
  return std::string(option.wants);
}

// The options and arguments after the command word, from `args[first]` on: the usage error's
// message, or nothing.
std::string ParseCommand(const std::vector<std::string_view>& args, size_t first, Arguments& arguments) {
  const CommandSpec& command = *arguments.command;
  bool optionsEnded = false;
  for (size_t i = first; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Only the first `--` is dropped; a second one is an ordinary argument.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !IsOption(arg)) {
      arguments.positional.emplace_back(arg);
      continue;
    }
    std::optional<std::string_view> value;
    // Splits at the first equals sign, so `--out=a=b` has the value "a=b". `--out=` gives an empty
    // value, which is not the same as none and does not take the next word.
    if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const OptionSpec* option = FindOption(command, arg);
    if (option == nullptr) return "unknown option " + std::string(arg);
    OptionValue given{option->name, "", 0};
    if (option->kind == OptionKind::kFlag) {
      if (value) return std::string(arg) + " takes no value";
    } else {
      if (!value) {
        if (i + 1 >= args.size()) return std::string(arg) + " needs a value";
        // The next word is taken whatever it looks like, so `--low -5` works, and the loop then
        // passes over it.
        value = args[++i];
      }
      given.text = std::string(*value);
      if (!TakeValue(*option, given))
        return std::string(arg) + " wants " + WhatItWants(*option) + ", not " + Quoted(given.text);
    }
    arguments.options.push_back(std::move(given));
  }
  const int count = int(arguments.positional.size());
  // Counted only after all words are read, so a bad option is reported first. With 1 to 2 allowed
  // and 3 given, the message is "wants 1 to 2 arguments, got 3".
  if (count < command.minArguments || count > command.maxArguments) {
    const std::string wanted =
        command.minArguments == command.maxArguments ? CountText(command.minArguments)
        : command.maxArguments == kAnyCount
            ? "at least " + CountText(command.minArguments)
            : std::to_string(command.minArguments) + " to " + CountText(command.maxArguments);
    return "wants " + wanted + ", got " + std::to_string(count);
  }
  // An empty string means success to the caller.
  return {};
}

}  // namespace

// The other three builders start from this one and change the kind.
OptionSpec Flag(std::string_view name) {
  OptionSpec option;
  option.name = name;
  return option;
}

// Both bounds are allowed values.
OptionSpec Integer(std::string_view name, int32_t low, int32_t high) {
  OptionSpec option = Flag(name);
  option.kind = OptionKind::kInteger;
  option.low = low;
  option.high = high;
  return option;
}

// The order matters to callers, since IntegerOption returns the index of the chosen word.
OptionSpec Choice(std::string_view name, std::vector<std::string_view> choices) {
  OptionSpec option = Flag(name);
  option.kind = OptionKind::kChoice;
  option.choices = std::move(choices);
  return option;
}

OptionSpec Text(std::string_view name, bool (*accepts)(std::string_view), std::string_view wants) {
  OptionSpec option = Flag(name);
  option.kind = OptionKind::kText;
  option.accepts = accepts;
  option.wants = wants;
  return option;
}

bool NotEmpty(std::string_view text) { return !text.empty(); }

// On failure `out` keeps its old value.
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

ParsedLine ParseArguments(const ProgramSpec& program, int argc, const char* const* argv) {
  ParsedLine line;
  Arguments& arguments = line.arguments;
  arguments.program = program.program;
  // Hands back a copy of the line with whatever command was found so far, so that UsageError can
  // name it.
  const auto ended = [&line](Request request, std::string text) {
    line.request = request;
    line.text = std::move(text);
    return line;
  };
  // Skips the program's name; with an argc of 0 the range is simply empty.
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  // A program without commands runs its one command on the whole line.
  const bool commandless = program.commands.size() == 1 && program.commands.front().name.empty();
  size_t first = 0;
  if (commandless) {
    arguments.command = &program.commands.front();
  } else {
    if (args.empty()) return ended(Request::kUsageError, "no command given");
    // Help and version are tested before the option check below, which would otherwise turn them
    // away for their dashes.
    if (IsHelp(args.front())) return ended(Request::kHelp, std::string(program.usage));
    if (args.front() == "--version") return ended(Request::kVersion, VersionLine(program.program));
    if (IsOption(args.front()))
      return ended(Request::kUsageError, "a command comes first, not " + std::string(args.front()));
    arguments.command = FindCommand(program, args.front());
    if (arguments.command == nullptr)
      return ended(Request::kUsageError, "unknown command " + Quoted(args.front()));
    first = 1;
  }
  // Help and version win over everything else on the line, mistakes included.
  for (size_t i = first; i < args.size() && args[i] != "--"; ++i) {
    // Values are not told apart here, so a `--help` standing where an option's value belongs also
    // shows the help. Words after `--` are left alone.
    if (IsHelp(args[i])) return ended(Request::kHelp, std::string(arguments.command->help));
    if (args[i] == "--version") return ended(Request::kVersion, VersionLine(program.program));
  }
  std::string error = ParseCommand(args, first, arguments);
  if (!error.empty()) return ended(Request::kUsageError, std::move(error));
  return line;
}

// The command's name joins the prefix only when one was found and has a name, so the hint leads to
// that command's help, or else to the program's.
int UsageError(const Arguments& arguments, const std::string& message) {
  std::string where(arguments.program);
  if (arguments.command != nullptr && !arguments.command->name.empty())
    where += " " + std::string(arguments.command->name);
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", where.c_str(), message.c_str(),
               where.c_str());
  return kExitUsage;
}

int RunProgram(const ProgramSpec& program, int argc, const char* const* argv) {
  const ParsedLine line = ParseArguments(program, argc, argv);
  switch (line.request) {
    case Request::kHelp:
    case Request::kVersion:
      Print(stdout, line.text);
      return kExitSuccess;
    case Request::kUsageError:
      return UsageError(line.arguments, line.text);
    case Request::kRun:
      break;
  }
  try {
    // The command is set by now, because a line without one has already ended as help, version or
    // a usage error.
    return line.arguments.command->run(line.arguments);
  } catch (const std::exception& error) {
    return Fail(line.arguments, error.what());
  }
}

bool HasOption(const Arguments& arguments, std::string_view name) {
  return LastGiven(arguments, name) != nullptr;
}

// For a choice this is the index of the word; the fallback is returned only when the option was
// not given.
int32_t IntegerOption(const Arguments& arguments, std::string_view name, int32_t fallback) {
  const OptionValue* given = LastGiven(arguments, name);
  return given != nullptr ? given->number : fallback;
}

// An absent option and one given as empty text both return an empty string; HasOption tells them
// apart.
std::string TextOption(const Arguments& arguments, std::string_view name) {
  const OptionValue* given = LastGiven(arguments, name);
  return given != nullptr ? given->text : std::string();
}

void Warn(const Arguments& arguments, const std::string& message) {
  // One line, one newline: a message from a library may bring its own.
  std::string_view text = message;
  while (text.ends_with('\n')) text.remove_suffix(1);
  std::fprintf(stderr, "%.*s: %.*s\n", int(arguments.program.size()), arguments.program.data(),
               int(text.size()), text.data());
}

// Returns the exit code so that a command can end with `return Fail(...)`.
int Fail(const Arguments& arguments, const std::string& message) {
  Warn(arguments, message);
  return kExitFailure;
}

}  // namespace glozmu::cli
