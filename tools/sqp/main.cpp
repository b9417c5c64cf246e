// glozmu-sqp: inspects sequencer project files and compiles them from JSON.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/command_line.h"
#include "core/file_bytes.h"
#include "project/sequencer_project.h"
#include "project_json.h"

namespace {

using glozmu::cli::Arguments;

// The raw string starts right after its opening parenthesis, so the text has no blank first line.
// It ends at the first closing parenthesis followed directly by a quote, a pair that must not
// occur inside any of these texts.
const char kUsage[] = R"(usage: glozmu-sqp dump FILE.sqp
       glozmu-sqp source FILE.sqp
       glozmu-sqp build FILE.json OUT.sqp

dump   prints the project as the player loads it, as JSON.
source prints the JSON description that builds the same project.
build  writes a project file from a JSON description.
Each command takes --help; --version shows the version. Texts are bytes: JSON shows byte b as
the character U+00bb, and build writes each character up to U+00FF back as its byte.
)";

// The warning and exit status promised here come from Show, which prints first and reports the
// early end afterwards.
const char kDumpHelp[] = R"(usage: glozmu-sqp dump FILE.sqp
Prints the project as the player loads it, as JSON: times in frames (60 per second), names
upper-cased and cut to 255 characters, phase in radians, keys with their local frames,
tensions, values and tangents. Texts are bytes; byte b is shown as the character U+00bb. A file
that ends early is shown as far as it could be read, with a warning, and the exit status is 1.
)";

// The fields are explained in kBuildHelp alone, because what source prints is what build reads.
const char kSourceHelp[] = R"(usage: glozmu-sqp source FILE.sqp
Prints the JSON description (see glozmu-sqp build --help) that builds the same project, for
editing a project without the external editor. Track names and the items the player skips come
back empty. Texts are bytes; byte b is shown as the character U+00bb.
)";

// The remarks beside the fields are for the reader; with them the example does not parse as JSON.
// Its length of 4.9833 seconds is 299 frames at 60 per second, and as the last frame counts too,
// the track is active for 300 frames, or 5 seconds.
const char kBuildHelp[] = R"(usage: glozmu-sqp build FILE.json OUT.sqp
Writes a project file from a JSON description:

  {
    "start": 0.0,              show start, seconds
    "end": 95.5,               last frame of the show, seconds
    "name": "velkarin",
    "markers": [12.0, 30.5],   seconds (kept by the player, unused)
    "tracks": [
      {
        "name": "intro",       not read by the player
        "start": 0.0,          seconds
        "offset": 0.0,         local time of the first frame, seconds
        "length": 4.9833,      seconds; active up to and including start + length
        "layer": 3,            0..255 (the player walks layers 0..63)
        "speed": 1.0,          local frames per show frame (default 1)
        "enabled": true,       (default true)
        "clips": [
          {
            "family": "SCENE3D",
            "command": "RENDER",
            "params": [
              { "name": "NAME", "text": "CITY" },
              { "name": "X", "kind": "spline", "keys": [[0, 0], [0.5, 5], [1, 10]],
                "minimum": -100, "maximum": 100 }
            ]
          }
        ]
      }
    ]
  }

  Parameter fields: "name", "kind" (constant, linear, spline, sine, spectrum, or the number
  0..255 as stored), "value" (constant), "frequency", "amplitude", "bias", "phase" (degrees),
  "keys" ([position, value] pairs, position 0..1 of the track's length + 1 frames; only the
  last key may lie above 0.999), "minimum" and "maximum" (the clamp; defaults -1e30 and 1e30),
  "text". A spectrum band uses "frequency" as its centre and the phase, in radians after
  conversion, as its width, both as fractions of 511 bins. Missing numbers are 0, missing
  texts empty; unknown fields are errors. At most 255 clips per track, parameters per clip
  and keys per parameter.
  Texts are written one byte a character: characters above U+00FF are refused.
)";

// dump and source: the project file shown as JSON, in the player's units or as its source.
int Show(const Arguments& arguments, bool asSource) {
  // Indexed without a test of its own, so the argument counts in kTool must match what the
  // handlers use: one path here, two in Build.
  const std::string& path = arguments.positional[0];
  std::string bytes;
  if (!glozmu::ReadFileBytes(path, bytes)) return glozmu::cli::Fail(arguments, "cannot read " + path);
  glozmu::SequencerProject project;
  // An early end is not a failure yet: what could be read is in the project and is still shown.
  // The reader gets a view of the bytes, not a copy, so they must outlive the call.
  const bool complete =
      glozmu::ReadSequencerProject({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, project);
  // Keeps the fields in the order they were added, where plain json would sort them by name.
  nlohmann::ordered_json shown;
  try {
    shown = asSource ? glozmu::sqp::ProjectToSource(project) : glozmu::sqp::ProjectToJson(project);
  } catch (const glozmu::sqp::SourceError& e) {
    // Returns before anything is printed, so a failed conversion leaves standard output empty.
    return glozmu::cli::Fail(arguments, path + ": " + e.what());
  }
  std::cout << shown.dump(2) << "\n";
  // Tested only after the output, so the readable part reaches the user while the exit status
  // still tells a script that it is incomplete.
  if (!complete) return glozmu::cli::Fail(arguments, path + " ends early; shown as far as it could be read");
  return glozmu::cli::kExitSuccess;
}

// Dump and Source give Show the one-argument form that the table in kTool takes; the flag picks
// the converter.
int Dump(const Arguments& arguments) { return Show(arguments, false); }
int Source(const Arguments& arguments) { return Show(arguments, true); }

// Reads, parses and converts in memory and writes last, so a faulty description leaves a file
// already at the output path as it was.
int Build(const Arguments& arguments) {
  const std::string& sourcePath = arguments.positional[0];
  const std::string& outPath = arguments.positional[1];
  std::string text;
  if (!glozmu::ReadFileBytes(sourcePath, text))
    return glozmu::cli::Fail(arguments, "cannot read " + sourcePath);
  std::string bytes;
  try {
    // Malformed JSON raises parse_error, while SourceError reports a description that cannot be
    // converted. Both are shown with the source path in front, as the messages alone would not
    // name the file.
    bytes = glozmu::sqp::BuildProjectFile(nlohmann::json::parse(text));
  } catch (const nlohmann::json::parse_error& e) {
    return glozmu::cli::Fail(arguments, sourcePath + ": " + e.what());
  } catch (const glozmu::sqp::SourceError& e) {
    return glozmu::cli::Fail(arguments, sourcePath + ": " + e.what());
  }
  if (!glozmu::WriteFileBytes(outPath, bytes)) return glozmu::cli::Fail(arguments, "cannot write " + outPath);
  return glozmu::cli::kExitSuccess;
}

// Each row ties a command's name to its help text, argument counts and handler. A handler that
// reads another positional argument needs its counts raised here, and a new command needs both a
// row here and a mention in kUsage.
const glozmu::cli::ProgramSpec kTool{"glozmu-sqp",
                                     kUsage,
                                     {{"dump", kDumpHelp, 1, 1, {}, Dump},
                                      {"source", kSourceHelp, 1, 1, {}, Source},
                                      {"build", kBuildHelp, 2, 2, {}, Build}}};

}  // namespace

int main(int argc, char** argv) { return glozmu::cli::RunProgram(kTool, argc, argv); }
