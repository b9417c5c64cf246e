// The script tokenizer over arbitrary text: always advances, never reads outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/memory_file.h"
#include "storage/script_tokenizer.h"

// Input goes in as a file in memory, so nothing touches the disk, and the loop runs until the
// reader's position reaches its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  MemoryFile file;
  if (!OpenMemoryFileBytes({data, size}, file)) std::abort();
  std::string line, key;
  std::vector<std::string> values;
  int32_t isSection = 0;
  while (file.position < file.end) {
    const int32_t before = file.position;
    NextScriptLine(file, line, isSection);
    // Each call must move the position forward, as a standstill would keep this loop running
    // forever.
    if (file.position <= before || line.size() > 255) std::abort();
    if (!isSection) SplitScriptLine(line, key, values);
  }
  CloseMemoryFile(file);
  return 0;
}
