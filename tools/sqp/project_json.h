// Sequencer projects as JSON: the loaded model for inspection, and the readable source form that
// the compiler turns into a project file.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "project/sequencer_project.h"

namespace glozmu::sqp {

// Frames, layers, speeds, clips, parameters and keys with tangents, as the player holds them.
nlohmann::ordered_json ProjectToJson(const SequencerProject& project);

// The source form of a loaded project (what `BuildProjectFile` turns back into the same model).
// The track names and the items the player skips are not in the model and come back empty.
// Raises SourceError for a value that no source can give (a key frame no position rounds to).
nlohmann::ordered_json ProjectToSource(const SequencerProject& project);

// A mistake in the source, with where it is ("tracks[0].clips[2].params[1].keys: ...").
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The project file for a source description (times in seconds, key positions 0..1, phase in
// degrees). Raises SourceError for anything the player would misread.
std::string BuildProjectFile(const nlohmann::json& source);

}  // namespace glozmu::sqp
