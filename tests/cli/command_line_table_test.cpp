// The command line all tools share, run on the real tools: help and version, usage errors with
// exit status 2, failures with 1, and options written either way with strictly parsed numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace glozmu {
namespace {

struct Tool {
  std::string program;
  std::vector<std::string> commands;
  std::string failing;  // a well-formed command line that fails
};

const Tool kTools[] = {
    {"glozmu-archive", {"pack", "list", "cat", "verify"}, "list /nonexistent/x.dat"},
    {"glozmu-hwl", {"encode", "decode", "info"}, "info /nonexistent/x.hwl"},
    {"glozmu-music", {"mp3", "mod"}, "mp3 /nonexistent/x.txt /nonexistent/x.mp3"},
    {"glozmu-sqp", {"dump", "source", "build"}, "dump /nonexistent/x.sqp"},
};

enum Stream { kOut, kErr };

struct Case {
  std::string arguments;
  int status;
  Stream stream;
  std::string text;      // what that stream holds ...
  bool atStart = false;  // ... at its very start, or anywhere
};

void Check(const testing::TempDir& dir, const std::string& program, const Case& c) {
  const testing::ToolRun run = testing::RunTool(dir, program, c.arguments);
  const std::string& shown = c.stream == kOut ? run.out : run.err;
  SCOPED_TRACE(program + " " + c.arguments + "\nout: " + run.out + "\nerr: " + run.err);
  EXPECT_EQ(run.status, c.status);
  if (c.atStart)
    EXPECT_EQ(shown.substr(0, c.text.size()), c.text);
  else
    EXPECT_NE(shown.find(c.text), std::string::npos);
}

TEST(ToolCommandLine, EveryToolAndCommandKnowsHelpVersionAndItsMistakes) {
  testing::TempDir dir;
  for (const Tool& tool : kTools) {
    const std::string version = tool.program + " " + kProjectVersion + "\n";
    const std::string usage = "usage: " + tool.program;
    std::vector<Case> cases = {
        {"--version", 0, kOut, version, true},
        {"--help", 0, kOut, usage, true},
        {"-h", 0, kOut, usage, true},
        {"", 2, kErr, tool.program + ": no command given\n" + usage, true},
        {"frobnicate", 2, kErr, tool.program + ": unknown command \"frobnicate\"\n" + usage, true},
        {tool.failing, 1, kErr, tool.program + ": ", true},
    };
    for (const std::string& command : tool.commands) {
      const std::string commandUsage = "usage: " + tool.program + " " + command;
      cases.push_back({command + " --help", 0, kOut, commandUsage, true});
      cases.push_back({command + " a -h", 0, kOut, commandUsage, true});
      cases.push_back({command + " --version", 0, kOut, version, true});
      cases.push_back({command + " a b c d", 2, kErr, tool.program + " " + command + ": wants ", true});
      cases.push_back(
          {command + " --frobnicate a b", 2, kErr, "unknown option --frobnicate\n" + commandUsage});
    }
    for (const Case& c : cases) Check(dir, tool.program, c);
  }
}

TEST(ToolCommandLine, OptionsTakeTheirValueEitherWayAndNumbersStrictly) {
  testing::TempDir dir;
  const std::string empty = dir.Write("empty/.keep", "").parent_path().string();
  const std::string out = (dir.path() / "out.dat").string();
  const std::string packed = "pack " + empty + " " + out;
  const struct {
    std::string program;
    Case c;
  } cases[] = {
      {"glozmu-archive", {"pack --seek-every 12 " + empty + " " + out, 0, kOut, ""}},
      {"glozmu-archive", {"pack --seek-every=12 --store " + empty + " " + out, 0, kOut, ""}},
      {"glozmu-archive",
       {packed + " --seek-every 12abc", 2, kErr, "--seek-every wants a whole number from 1 to"}},
      {"glozmu-archive", {packed + " --seek-every=12abc", 2, kErr, "not \"12abc\""}},
      {"glozmu-archive", {packed + " --seek-every ' 12'", 2, kErr, "not \" 12\""}},
      {"glozmu-archive", {packed + " --seek-every 0", 2, kErr, "not \"0\""}},
      {"glozmu-archive", {packed + " --seek-every", 2, kErr, "--seek-every needs a value"}},
      {"glozmu-archive", {packed + " --store=yes", 2, kErr, "--store takes no value"}},
      // After `--` everything is an argument, even what looks like an option.
      {"glozmu-archive", {"list -- --help", 1, kErr, "cannot open --help: no such file (error 2)"}},
      {"glozmu-hwl",
       {"encode --quality 101 a.png b.hwl", 2, kErr, "--quality wants a whole number from 1 to 100"}},
      {"glozmu-hwl", {"encode --quality 7.5 a.png b.hwl", 2, kErr, "not \"7.5\""}},
      {"glozmu-hwl",
       {"encode --levels=-1 a.png b.hwl", 2, kErr, "--levels wants a whole number from 0 to 16"}},
      {"glozmu-hwl", {"encode --levels=+3 --quality=50 /nonexistent.png b.hwl", 1, kErr, "/nonexistent.png"}},
  };
  for (const auto& [program, c] : cases) Check(dir, program, c);
}

}  // namespace
}  // namespace glozmu
