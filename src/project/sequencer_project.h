// The sequencer project: tracks on layers, clips naming an effect family and command, and
// animated parameters. Read from `scr\script.sqp` at loading, or from the editor's memory block
// when it pushes a new version while the show runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math/key_list.h"

namespace glozmu {

// How a parameter's value is produced.
enum ParameterKind : int32_t {
  kParameterConstant = 0,
  kParameterLinear = 1,
  kParameterSpline = 2,
  kParameterSine = 3,
  kParameterSpectrum = 100,
};

struct ClipParameter {
  std::string name;
  int32_t kind = 0;
  float value = 0;
  float frequency = 0;
  float amplitude = 0;
  float bias = 0;
  float phase = 0;  // radians; spectrum bands use it as the band width (fraction of 511 bins)
  float minimum = 0;
  float maximum = 0;
  std::string text;
  KeyList keys;  // local frames
};

struct Clip {
  std::string family;
  std::string command;
  int32_t paramCount = 0;  // == params.size()
  std::vector<ClipParameter> params;
};

struct Track {
  int32_t start = 0;   // first active frame
  int32_t length = 0;  // active up to and including start + length
  int32_t offset = 0;  // local time of the first frame
  int32_t layer = 0;
  float speed = 0;        // local frames per show frame
  int32_t clipCount = 0;  // == clips.size()
  std::vector<Clip> clips;
  bool enabled = false;
};

// A count read below 1 is kept as read and its array is empty; otherwise the count is the size
// of its array (a short file cuts it to what was there).
struct SequencerProject {
  int32_t startFrame = 0;
  int32_t endFrame = 0;
  std::string name;
  int32_t markerCount = 0;
  std::vector<int16_t> markers;  // frames; kept, unused
  int32_t trackCount = 0;
  std::vector<Track> tracks;
};

// The file's conversions: seconds to show frames at 60 per second, a key's position (0..1 of the
// track's length + 1 frames) to its local frame, both products in extended precision and rounded
// with ties to even; a phase in degrees to radians. Every seconds-to-frame conversion of the
// player and the tools goes through SecondsToFrames.
int32_t SecondsToFrames(long double seconds);
int32_t KeyPositionToFrame(double position, int32_t trackLength);
float PhaseFromDegrees(double degrees);

// Reads a project from bytes into `project` (replacing what it held). Never reads outside the
// bytes: when they end early the project holds everything read completely up to there, and the
// result is false.
bool ReadSequencerProject(std::span<const uint8_t> bytes, SequencerProject& project);

// Loads the project file (such as `scr\script.sqp`) through a memory file. A missing file gives
// the empty project; a short one the project read so far.
bool LoadSequencerProject(std::string_view fileName, SequencerProject& project);

// Replaces the project by the one in the editor's block. A block that ends early (or a missing
// one) is ignored and the project stays as it was; the result tells whether it was replaced.
bool ReloadProject(SequencerProject& project, const void* block, int32_t length);

}  // namespace glozmu
