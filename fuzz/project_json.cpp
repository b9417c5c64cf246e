// The project compiler (glozmu-sqp build) over arbitrary JSON: a source it refuses says why (a
// parse or source error, as the tool reports it); one it accepts compiles to a project file the
// player reads whole, and the source made from what the player read (track names and skipped
// items gone) builds a project that comes back unchanged through the same cycle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "project/sequencer_project.h"
#include "project_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  const nlohmann::json source = nlohmann::json::parse(data, data + size, nullptr, false);
  if (source.is_discarded()) return 0;
  std::string bytes;
  try {
    bytes = sqp::BuildProjectFile(source);
  } catch (const sqp::SourceError&) {
    return 0;
  }
  const auto cycle = [](const std::string& file) {
    SequencerProject project;
    if (!ReadSequencerProject({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, project))
      std::abort();
    return sqp::BuildProjectFile(sqp::ProjectToSource(project));
  };
  const std::string once = cycle(bytes);
  if (cycle(once) != once) std::abort();
  return 0;
}
