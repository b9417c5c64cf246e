// Kept apart from the reader so that programs reading projects from memory need no memory files.
#include "storage/memory_file.h"
#include "project/sequencer_project.h"

namespace glozmu {

bool LoadSequencerProject(std::string_view fileName, SequencerProject& project) {
  MemoryFile file;
  if (!OpenMemoryFile(fileName, file)) return ReadSequencerProject({}, project);
  const bool complete = ReadSequencerProject(MemoryFileBytes(file), project);
  CloseMemoryFile(file);
  return complete;
}

}  // namespace glozmu
