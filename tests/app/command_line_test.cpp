#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(CommandLine, OptionsAndTheirMistakes) {
  const char* argv[] = {"glozmu", "--window",  "640x480", "--sound=none", "--gamma", "2",       "--data",
                        "prod",   "--capture", "out",     "--frames",     "5:9",     "--stats", "2.5"};
  const CommandLine line = ParseCommandLine(14, argv);
  ASSERT_EQ(line.error, "");
  EXPECT_TRUE(line.noLauncher);
  EXPECT_TRUE(line.window.given);
  EXPECT_EQ(line.window.width, 640);
  EXPECT_EQ(line.window.height, 480);
  EXPECT_EQ(line.soundDriver, 1);
  EXPECT_EQ(line.gammaChoice, 2);
  EXPECT_EQ(line.dataDir, "prod");
  EXPECT_TRUE(line.capture);
  EXPECT_EQ(line.captureTarget, "out");
  EXPECT_EQ(line.firstFrame, 5);
  EXPECT_EQ(line.lastFrame, 9);
  EXPECT_TRUE(line.stats);
  EXPECT_EQ(line.plain, std::vector<std::string>{"2.5"});

  const char* full[] = {"glozmu", "--fullscreen", "1024x768:16"};
  const CommandLine fullscreen = ParseCommandLine(3, full);
  EXPECT_EQ(fullscreen.error, "");
  EXPECT_EQ(fullscreen.fullscreen.bits, 16);

  const char* video[] = {"glozmu", "--video", "show.mp4", "--frames", "3:4"};
  const CommandLine videoLine = ParseCommandLine(5, video);
  EXPECT_EQ(videoLine.error, "");
  EXPECT_EQ(videoLine.videoTarget, "show.mp4");
  EXPECT_TRUE(videoLine.noLauncher);
  EXPECT_EQ(videoLine.lastFrame, 4);

  const std::vector<std::vector<const char*>> bad = {
      {"--window", "640"},
      {"--window", "640x480:32"},
      {"--window", "0x480"},
      {"--fullscreen", "640x480"},
      {"--sound", "loud"},
      {"--gamma", "4"},
      {"--frames", "1:2"},
      {"--capture", "-", "--frames", "9:5"},
      {"--capture", "-", "--frames", "0:5"},
      {"--capture", "-", "--frames", "x:5"},
      {"--capture", "-", "--video", "show.mp4"},
      {"--video", ""},
      {"--window", "640x480", "--fullscreen", "640x480:32"},
      {"--data"},
      {"--frobnicate"},
  };
  for (const auto& args : bad) {
    std::vector<const char*> all = {"glozmu"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_NE(ParseCommandLine(static_cast<int>(all.size()), all.data()).error, "")
        << args[0] << " " << args.back();
  }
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
