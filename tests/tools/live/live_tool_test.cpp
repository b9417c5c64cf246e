// glozmu-live's command line, as the other tools speak it: help and version, 2 for a usage error,
// 1 for a project it cannot start with.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace glozmu {
namespace {

TEST(LiveTool, CommandLine) {
  testing::TempDir dir;
  const std::string missing = (dir.path() / "missing.json").string();
  const struct {
    std::string arguments;
    int status;
    std::string says;  // on standard output for 0, else on standard error
  } cases[] = {
      {"--help", 0, "usage: glozmu-live [--port N] PROJECT.json|PROJECT.sqp"},
      {"--version", 0, "glozmu-live "},
      {"", 2, "no project given"},
      {"--port 70000 show.json", 2, "--port wants a port number 0..65535, not \"70000\""},
      {"--port=12x show.json", 2, "not \"12x\""},
      {"one.json two.json", 2, "unexpected \"two.json\""},
      {"--frobnicate show.json", 2, "unexpected \"--frobnicate\""},
      {missing, 1, "cannot read " + missing},
  };
  for (const auto& c : cases) {
    const testing::ToolRun run = testing::RunTool(dir, "glozmu-live", c.arguments + " < /dev/null");
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.says), std::string::npos) << c.arguments << "\n"
                                                                                   << run.err;
  }
}

}  // namespace
}  // namespace glozmu
