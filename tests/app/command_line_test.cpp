// What the player's options mean to it and the rules between them. Help, version and how usage
// errors are shown are the one command line's (tests/cli).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace glozmu {
namespace {

// Takes the list by value, so putting a program name in front, where argv[0] stands, leaves the
// caller's list alone.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "glozmu");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, OptionsMeanWhatTheLauncherWouldChoose) {
  // Values may follow "=" or stand as the next argument; both forms appear here.
  const CommandLine line = Parse({"--window", "640x480", "--sound=none", "--gamma", "2", "--data", "prod",
                                  "--capture", "out", "--frames", "5:9", "--stats", "2.5", "-"});
  ASSERT_EQ(line.error, "");
  EXPECT_TRUE(line.noLauncher);
  EXPECT_TRUE(line.window.given);
  EXPECT_EQ(line.window.width, 640);
  EXPECT_EQ(line.window.height, 480);
  EXPECT_FALSE(line.fullscreen.given);
  // The driver number comes from a name: none gives 1 and alsa, further down, 3. Without the
  // option the field stays at -1.
  EXPECT_EQ(line.soundDriver, 1);
  EXPECT_EQ(line.gammaChoice, 2);
  EXPECT_EQ(line.dataDir, "prod");
  EXPECT_TRUE(line.capture);
  EXPECT_EQ(line.captureTarget, "out");
  EXPECT_TRUE(line.framesGiven);
  EXPECT_EQ(line.firstFrame, 5);
  EXPECT_EQ(line.lastFrame, 9);
  EXPECT_TRUE(line.stats);
  // --stats takes no value, so the 2.5 after it stays a plain argument, and so does a lone "-".
  EXPECT_EQ(line.plain, (std::vector<std::string>{"2.5", "-"}));

  const CommandLine fullscreen = Parse({"--fullscreen", "1024x768:16", "--sound", "alsa"});
  EXPECT_EQ(fullscreen.error, "");
  EXPECT_TRUE(fullscreen.noLauncher);
  EXPECT_EQ(fullscreen.fullscreen.width, 1024);
  EXPECT_EQ(fullscreen.fullscreen.bits, 16);
  EXPECT_EQ(fullscreen.soundDriver, 3);

  // A video target also permits --frames and skips the launcher, but leaves the capture flag
  // unset.
  const CommandLine video = Parse({"--video", "show.mp4", "--frames", "3:4"});
  EXPECT_EQ(video.error, "");
  EXPECT_EQ(video.videoTarget, "show.mp4");
  EXPECT_FALSE(video.capture);
  EXPECT_TRUE(video.noLauncher);
  EXPECT_EQ(video.lastFrame, 4);

  // Nothing given: the launcher comes first and keeps its own choices; so does --no-launcher.
  const CommandLine plain = Parse({"-2.5"});
  // A negative number starts with a dash and must still pass as a plain argument, not as an
  // unknown option.
  EXPECT_EQ(plain.error, "");
  EXPECT_FALSE(plain.noLauncher);
  EXPECT_EQ(plain.soundDriver, -1);
  EXPECT_EQ(plain.gammaChoice, -1);
  EXPECT_EQ(plain.plain, std::vector<std::string>{"-2.5"});
  EXPECT_TRUE(Parse({"--no-launcher"}).noLauncher);
}

TEST(CommandLine, MistakesAreUsageErrors) {
  // Sizes need both numbers, above zero and without spaces. Colour depth is required for
  // --fullscreen and refused for --window. --frames needs --capture or --video beside it, a first
  // frame above 0 and a last one not before it. The two targets exclude each other, as do the two
  // window kinds.
  const std::vector<std::vector<const char*>> bad = {
      {"--window", "640"},
      {"--window", "640x480:32"},
      {"--window", "0x480"},
      {"--window", "640x 480"},
      {"--window", "16385x480"},
      {"--fullscreen", "640x480"},
      {"--fullscreen", "640x480:65"},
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
  // Many rows share their first option, so the last argument is printed too.
  for (const auto& args : bad) EXPECT_NE(Parse(args).error, "") << args[0] << " " << args.back();
  // Help and version are answers, not mistakes.
  EXPECT_EQ(Parse({"--frobnicate", "--help"}).error, "");
  EXPECT_EQ(Parse({"--version"}).error, "");
}

}  // namespace
}  // namespace glozmu
