// An empty show of a given length with a silent soundtrack, for benchmarks that play the real player:
// what the player costs with nothing to draw.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/music_fixture.h"

namespace glozmu::bench {

// Writes the production into `dir`, with the project's tracks as JSON and a script when one is given;
// returns `dir`, or an empty path when the project tool fails.
inline std::filesystem::path MakeSilentShow(const std::filesystem::path& dir, double seconds,
                                            const std::string& tracks = "[]",
                                            const std::string& script = "") {
  std::filesystem::create_directories(dir / "scr");
  std::ofstream(dir / "show.json") << "{\"start\": 0, \"end\": " << seconds
                                   << ", \"name\": \"pacing\", \"tracks\": " << tracks << "}";
  if (!script.empty()) std::ofstream(dir / "scr" / "script_quince.ini", std::ios::binary) << script;
  const auto silence = glozmu::testing::SineWave(440, 0.0, int((seconds + 1) * 44100));
  std::ofstream(dir / "halcyra.mp3", std::ios::binary) << glozmu::testing::EncodeMp3(silence);
  const std::string tool = std::string(GLOZMU_BINARY_DIR) + "/glozmu-sqp build " +
                           (dir / "show.json").string() + " " + (dir / "scr" / "script.sqp").string();
  if (std::system(tool.c_str()) != 0) return std::filesystem::path();
  return dir;
}

}  // namespace glozmu::bench
