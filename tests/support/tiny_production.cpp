/*
 * Writes a project with no tracks, its soundtrack and its module into the caller's directory, then
 * has glozmu-sqp compile the project to scr/script.sqp, whose exit status decides the result.
 */
#include "support/tiny_production.h"

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/music_fixture.h"

namespace glozmu::testing {

bool WriteTinyProduction(const TempDir& production, double endSeconds) {
  const auto json = production.Write("tiny.json", "{\"start\": 0.0, \"end\": " + std::to_string(endSeconds) +
                                                      ", \"name\": \"tiny\", \"tracks\": []}");
  std::filesystem::create_directories(production.path() / "scr");
  // The extra 0.5 s keeps the music running past the show's end: 2 seconds give 2.5 * 44100 =
  // 110250 frames.
  const int frames = static_cast<int>((endSeconds + 0.5) * 44100);
  production.Write("halcyra.mp3", EncodeMp3(SineWave(440, 0.5, frames)));
  production.Write("sarvinto#22.mod", TinyModule());
  return RunWithDeadline(BuiltProgram("glozmu-sqp") + " build " + json.string() + " " +
                         (production.path() / "scr" / "script.sqp").string()) == 0;
}

}  // namespace glozmu::testing
