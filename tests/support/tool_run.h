// Runs one of our tools from the build folder the way a user does, with its standard output and
// error caught in files of a scratch directory.
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace glozmu::testing {

struct ToolRun {
  int status;  // the exit status; 127 when the tool was not built
  std::string out, err;
};

inline ToolRun RunTool(const TempDir& dir, const std::string& tool, const std::string& arguments) {
  const std::string out = (dir.path() / "tool.out").string();
  const std::string err = (dir.path() / "tool.err").string();
  const int status = RunCommand(std::string(GLOZMU_BINARY_DIR) + "/" + tool + " " + arguments + " > '" + out +
                                "' 2> '" + err + "'");
  return {status, ReadFileBytes(out), ReadFileBytes(err)};
}

}  // namespace glozmu::testing
