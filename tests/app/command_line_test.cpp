#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"
#include "support/temp_dir.h"

namespace glozmu {
namespace {

const std::string kPlayer = std::string(GLOZMU_BINARY_DIR) + "/glozmu";

TEST(CommandLine, SplitsOptionsFromTheStartTime) {
  const char* argv[] = {"glozmu", "--version", "12.5"};
  const CommandLine line = ParseCommandLine(3, argv);
  EXPECT_TRUE(line.version);
  EXPECT_FALSE(line.help);
  ASSERT_EQ(line.plain.size(), 1u);
  EXPECT_EQ(line.plain[0], "12.5");
  const char* bad[] = {"glozmu", "--frobnicate"};
  EXPECT_FALSE(ParseCommandLine(2, bad).error.empty());
}

TEST(CommandLine, PlayerAnswersHelpVersionAndBadStartTimes) {
  testing::TempDir dir;
  const std::string out = (dir.path() / "out").string();
  EXPECT_EQ(testing::RunCommand(kPlayer + " --help > " + out), 0);
  EXPECT_NE(testing::ReadFileBytes(out).find("Usage: glozmu"), std::string::npos);
  EXPECT_EQ(testing::RunCommand(kPlayer + " --version > " + out), 0);
  EXPECT_EQ(testing::ReadFileBytes(out), VersionText());
  EXPECT_NE(testing::RunCommand(kPlayer + " abc 2> " + out), 0);
  EXPECT_NE(testing::ReadFileBytes(out).find("\"abc\" is an invalid float"), std::string::npos);
}

}  // namespace
}  // namespace glozmu
