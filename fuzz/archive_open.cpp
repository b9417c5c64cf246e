// Archive opening over arbitrary bytes: headers, comment index and whole-member reads never crash,
// hang or read outside their buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "storage/archive.h"
#include "storage/data_directory.h"

namespace {

// This target is about opening: the directory, the seek index and the start of every member. A
// few KiB of each member show that it reads; inflating more would only repeat the decoder (reads
// at any offset and of any length are archive_read's part), and a header promising gigabytes
// must cost nothing.
constexpr int32_t kMaxRead = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  ResetArchive();
  ResetDataDirectory();
  gDataDirectory.looseFilesEnabled = false;
  Archive* archive = OpenArchiveBytes({data, size}, "fuzz.dat");
  if (archive == nullptr) return 0;
  std::vector<uint8_t> buffer;
  for (const ArchiveEntry& entry : archive->entries) {
    ArchiveFile file;
    ArchiveAssign(file, entry.name);
    ArchiveReset(file, 1);
    const int32_t count = std::clamp(ArchiveFileSize(file), 0, kMaxRead);
    buffer.assign(size_t(count), 0);
    ArchiveBlockRead(file, buffer.data(), count);
    for (const SeekPoint& point : entry.seekPoints) {
      // Just past the restart point's base, where reading resumes from it.
      const int64_t from = int64_t(point.windowBase) + 1;
      if (from > std::numeric_limits<int32_t>::max()) continue;
      ArchiveSeek(file, int32_t(from));
      ArchiveBlockRead(file, buffer.data(), count);
    }
    ArchiveClose(file);
  }
  return 0;
}
