// Archive opening over arbitrary bytes: headers, comment index and whole-member reads never crash,
// hang or read outside their buffers.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/archive.h"
#include "storage/data_directory.h"

namespace {

// Reads are capped so that a header promising gigabytes costs nothing.
constexpr int32_t kMaxRead = 1 << 20;

std::string ArchivePath(const uint8_t* data, size_t size) {
  static int descriptor = memfd_create("fuzz-archive", 0);
  ftruncate(descriptor, 0);
  pwrite(descriptor, data, size, 0);
  return "/proc/self/fd/" + std::to_string(descriptor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glozmu;
  gDataDirectory.looseFilesEnabled = false;
  ResetArchive();
  Archive* archive = OpenArchive(ArchivePath(data, size));
  if (archive == nullptr) return 0;
  std::vector<uint8_t> buffer;
  for (const ArchiveEntry& entry : archive->entries) {
    ArchiveFile file;
    ArchiveAssign(file, entry.name);
    ArchiveReset(file, 1);
    const int32_t count = std::min(ArchiveFileSize(file), kMaxRead);
    buffer.assign(size_t(std::max(count, 0)), 0);
    ArchiveBlockRead(file, buffer.data(), count);
    for (const SeekPoint& point : entry.seekPoints) {
      ArchiveSeek(file, point.windowBase + 1);
      ArchiveBlockRead(file, buffer.data(), std::min<int32_t>(count, 4096));
    }
    ArchiveClose(file);
  }
  return 0;
}
