// Reads at chosen offsets from mutations of valid archives with a seek index. Input: two uint32
// (read offset, read length) followed by the archive bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "storage/archive.h"
#include "storage/data_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  if (size < 8) return 0;
  uint32_t from, length;
  std::memcpy(&from, data, 4);
  std::memcpy(&length, data + 4, 4);
  length %= 1 << 18;
  ResetArchive();
  ResetDataDirectory();
  gDataDirectory.looseFilesEnabled = false;
  Archive* archive = OpenArchiveBytes({data + 8, size - 8}, "fuzz.dat");
  if (archive == nullptr) return 0;
  std::vector<uint8_t> buffer(length);
  for (const ArchiveEntry& entry : archive->entries) {
    ArchiveFile file;
    ArchiveAssign(file, entry.name);
    ArchiveReset(file, 1);
    const uint32_t size32 = entry.uncompressedSize;
    ArchiveSeek(file, size32 == 0 ? 0 : int32_t(from % size32));
    ArchiveBlockRead(file, buffer.data(), int32_t(length));
    // Reading on from where the first read stopped, as a loader would.
    ArchiveBlockRead(file, buffer.data(), int32_t(length));
    ArchiveClose(file);
  }
  return 0;
}
