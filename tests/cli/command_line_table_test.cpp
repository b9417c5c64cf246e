// The one command line, run on the real programs (the player and every tool): help and version,
// usage errors reported one way with exit status 2, failures with 1, and options written either way
// with strictly parsed numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace glozmu {
namespace {

// Runs the real programs on tables of command lines and checks the exit status and one output
// stream of each run. Programs holds every program's command words and its own failures; the first
// test adds the help, version and usage-error cases that follow from the names alone, so a new
// program or command gets them by being listed. The second test pins how options and their values
// may be written. Both send their cases through Check, which these enums tell where to look and
// how strictly to compare.
enum Stream { kOut, kErr };
// kStart suits texts whose tail is not pinned, such as a help text after its usage line; kWhole
// also proves that nothing else was printed on that stream.
enum Match { kWhole, kStart, kAnywhere };

// Initialised by position in the tables, so the order of the fields matters. Only the chosen
// stream is compared; the other one shows up just in the failure trace.
struct Case {
  // Pasted into a shell command, so quotes work: ' 12' reaches the program as one word with its
  // leading blank.
  std::string arguments;
  int status;
  Stream stream;
  std::string text;  // what that stream holds, ...
  Match match;       // ... as a whole, at its start, or anywhere
};

// The two lines of every usage error; `where` is "PROGRAM" or "PROGRAM COMMAND".
std::string UsageError(const std::string& where, const std::string& message) {
  // For "glozmu-tex render" the hint names the command too: Try 'glozmu-tex render --help'. Both
  // lines end in a newline, which whole matches depend on.
  return where + ": " + message + "\nTry '" + where + " --help' for more information.\n";
}

// The command words drive the generated cases, while `own` is run as it stands after them, with
// the command word already written in its arguments.
struct Program {
  std::string name;
  std::vector<std::string> commands;  // none: the program takes no command word
  std::vector<Case> own;              // its failures and bad values
  // When set, the generated case with four arguments is left out.
  bool anyArgumentCount = false;      // the player says itself what it does with many arguments
};

// Built on the first call and kept until the process ends, so the references handed out stay
// valid.
const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"glozmu",
       {},
       {{"--data /nonexistent/show", 1, kErr, "glozmu: no production in /nonexistent/show", kStart},
        {"abc", 2, kErr, UsageError("glozmu", "\"abc\" is an invalid float"), kWhole},
        {"--gamma 1x", 2, kErr, UsageError("glozmu", "--gamma wants a whole number from 0 to 3, not \"1x\""),
         kWhole},
        {"--sound=loud", 2, kErr, "--sound wants default, none, server or alsa, not \"loud\"", kAnywhere},
        {"--window 640x480 --fullscreen 640x480:32", 2, kErr,
         UsageError("glozmu", "--window and --fullscreen exclude each other"), kWhole}},
       true},
      {"glozmu-archive",
       {"pack", "list", "cat", "verify"},
       {{"list /nonexistent/x.dat", 1, kErr, "glozmu-archive: cannot open /nonexistent/x.dat", kStart}}},
      {"glozmu-hwl",
       {"encode", "decode", "info"},
       {{"info /nonexistent/x.hwl", 1, kErr, "glozmu-hwl: cannot read /nonexistent/x.hwl\n", kWhole}}},
      {"glozmu-live",
       {},
       {{"/nonexistent/x.json", 1, kErr, "glozmu-live: cannot read /nonexistent/x.json\n", kWhole},
        {"", 2, kErr, UsageError("glozmu-live", "wants 1 argument, got 0"), kWhole},
        {"--port 70000 x.json", 2, kErr,
         UsageError("glozmu-live", "--port wants a whole number from 0 to 65535, not \"70000\""), kWhole}}},
      {"glozmu-mesh",
       {"dump", "convert"},
       {{"dump /nonexistent/x.3ds", 1, kErr, "glozmu-mesh: cannot read /nonexistent/x.3ds\n", kWhole},
        {"convert --primitive cone x.3ds", 2, kErr,
         UsageError("glozmu-mesh convert", "--primitive wants cube, sphere, torus or plane, not \"cone\""),
         kWhole},
        {"convert --primitive cube a.obj x.3ds", 2, kErr,
         UsageError("glozmu-mesh convert", "--primitive wants only OUT.3DS"), kWhole}}},
      {"glozmu-music",
       {"mp3", "mod"},
       {{"mp3 /nonexistent/x.txt /nonexistent/x.mp3", 1, kErr,
         "glozmu-music: cannot read /nonexistent/x.txt\n", kWhole}}},
      {"glozmu-sqp",
       {"dump", "source", "build"},
       {{"dump /nonexistent/x.sqp", 1, kErr, "glozmu-sqp: cannot read /nonexistent/x.sqp\n", kWhole}}},
      {"glozmu-tex",
       {"render", "build", "dump"},
       {{"dump /nonexistent/x.tex", 1, kErr, "glozmu-tex: cannot read /nonexistent/x.tex\n", kWhole},
        {"render x.tex 48 x.png", 2, kErr,
         UsageError("glozmu-tex render", "SIZE wants a power of two from 1 to 4096, not \"48\""), kWhole}}},
  };
  return programs;
}

// Uses EXPECT throughout, so one failing case does not hide those after it. The trace adds the
// command line and both streams to each failure.
void Check(const testing::TempDir& dir, const std::string& program, const Case& c) {
  // With /dev/null as input, a program that reads standard input meets its end at once instead of
  // waiting on a terminal.
  const testing::ToolRun run = testing::RunTool(dir, program, c.arguments + " < /dev/null");
  const std::string& shown = c.stream == kOut ? run.out : run.err;
  SCOPED_TRACE(program + " " + c.arguments + "\nout: " + run.out + "\nerr: " + run.err);
  EXPECT_EQ(run.status, c.status);
  // An empty text matched anywhere fits every output, so the successful pack cases below check the
  // status alone.
  if (c.match == kWhole)
    EXPECT_EQ(shown, c.text);
  else if (c.match == kStart)
    EXPECT_EQ(shown.substr(0, c.text.size()), c.text);
  else
    EXPECT_NE(shown.find(c.text), std::string::npos);
}

TEST(CommandLine, EveryProgramAndCommandKnowsHelpVersionAndItsMistakes) {
  testing::TempDir dir;
  for (const Program& program : Programs()) {
    const std::string& name = program.name;
    const std::string version = name + " " + kProjectVersion + "\n";
    const std::string usage = "usage: " + name;
    // These hold for the bare program name, before any command word.
    std::vector<Case> cases = {
        {"--version", 0, kOut, version, kWhole},
        {"--help", 0, kOut, usage, kStart},
        {"-h", 0, kOut, usage, kStart},
    };
    // A program without commands is its own one command.
    std::vector<std::string> commands = program.commands;
    // The single empty command makes the loop below build its cases without a command word:
    // `where` becomes "glozmu-live" and the arguments just "--help". With commands, "render" gives
    // "glozmu-tex render" and "render --help".
    if (commands.empty()) {
      commands = {""};
    } else {
      cases.push_back({"", 2, kErr, UsageError(name, "no command given"), kWhole});
      cases.push_back({"frobnicate", 2, kErr, UsageError(name, "unknown command \"frobnicate\""), kWhole});
      // An option may not stand before the command, apart from the help and version options listed
      // above.
      cases.push_back(
          {"--frobnicate", 2, kErr, UsageError(name, "a command comes first, not --frobnicate"), kWhole});
    }
    for (const std::string& command : commands) {
      const std::string where = command.empty() ? name : name + " " + command;
      const std::string word = command.empty() ? "" : command + " ";
      cases.push_back({word + "--help", 0, kOut, "usage: " + where, kStart});
      // Help wins even after an argument that would be refused by itself: the player rejects "abc"
      // as a float, yet "a -h" must print the usage with status 0.
      cases.push_back({word + "a -h", 0, kOut, "usage: " + where, kStart});
      cases.push_back({word + "--version", 0, kOut, version, kWhole});
      // The unknown option must be the mistake reported, whether or not two arguments suit the
      // command.
      cases.push_back(
          {word + "--frobnicate a b", 2, kErr, UsageError(where, "unknown option --frobnicate"), kWhole});
      // Only the start is compared, because the number of arguments wanted differs between
      // commands.
      if (!program.anyArgumentCount) cases.push_back({word + "a b c d", 2, kErr, where + ": wants ", kStart});
    }
    cases.insert(cases.end(), program.own.begin(), program.own.end());
    for (const Case& c : cases) Check(dir, name, c);
  }
}

TEST(CommandLine, OptionsTakeTheirValueEitherWayAndNumbersStrictly) {
  testing::TempDir dir;
  // Write returns the path of the new file, so its parent is the directory to pack.
  const std::string empty = dir.Write("empty/.keep", "").parent_path().string();
  const std::string out = (dir.path() / "out.dat").string();
  // The failing cases append their option to this, after the arguments, while the successful ones
  // put it before them: both places have to work.
  const std::string packed = "pack " + empty + " " + out;
  // A good number is also proved by a later failure: --levels=+3 with a missing picture ends with
  // status 1 and the picture's name, so the sign was accepted and the command went on to its work.
  // A bad number ends with 2.
  const struct {
    std::string program;
    Case c;
  } cases[] = {
      {"glozmu-archive", {"pack --seek-every 12 " + empty + " " + out, 0, kOut, "", kAnywhere}},
      {"glozmu-archive", {"pack --seek-every=12 --store " + empty + " " + out, 0, kOut, "", kAnywhere}},
      {"glozmu-archive",
       {packed + " --seek-every 12abc", 2, kErr, "--seek-every wants a whole number from 1 to", kAnywhere}},
      {"glozmu-archive", {packed + " --seek-every=12abc", 2, kErr, "not \"12abc\"", kAnywhere}},
      {"glozmu-archive", {packed + " --seek-every ' 12'", 2, kErr, "not \" 12\"", kAnywhere}},
      {"glozmu-archive", {packed + " --seek-every 0", 2, kErr, "not \"0\"", kAnywhere}},
      {"glozmu-archive", {packed + " --seek-every", 2, kErr, "--seek-every needs a value", kAnywhere}},
      {"glozmu-archive", {packed + " --store=yes", 2, kErr, "--store takes no value", kAnywhere}},
      // After `--` everything is an argument, even what looks like an option.
      {"glozmu-archive",
       {"list -- --help", 1, kErr, "cannot open --help: no such file (error 2)", kAnywhere}},
      // Options are long: a word with one dash is an argument.
      {"glozmu-archive", {"list -x", 1, kErr, "cannot open -x: no such file (error 2)", kAnywhere}},
      {"glozmu-hwl",
       {"encode --quality 101 a.png b.hwl", 2, kErr, "--quality wants a whole number from 1 to 100",
        kAnywhere}},
      {"glozmu-hwl", {"encode --quality 7.5 a.png b.hwl", 2, kErr, "not \"7.5\"", kAnywhere}},
      {"glozmu-hwl",
       {"encode --levels=-1 a.png b.hwl", 2, kErr, "--levels wants a whole number from 0 to 16", kAnywhere}},
      {"glozmu-hwl",
       {"encode --levels=+3 --quality=50 /nonexistent.png b.hwl", 1, kErr, "/nonexistent.png", kAnywhere}},
      {"glozmu-live", {"--port=12x x.json", 2, kErr, "not \"12x\"", kAnywhere}},
      {"glozmu", {"--data=", 2, kErr, "--data wants a directory, not \"\"", kAnywhere}},
      {"glozmu", {"--frames 1:2", 2, kErr, "--frames only goes with --capture or --video", kAnywhere}},
  };
  for (const auto& [program, c] : cases) Check(dir, program, c);
}

}  // namespace
}  // namespace glozmu
