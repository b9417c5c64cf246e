/*
 * Positioned reads and size queries that work alike on an archive held as an open descriptor or as
 * bytes in memory, plus the opening of regular files; pread leaves the descriptor's file position
 * alone.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/archive_parts.h"

namespace glozmu {

// Loops because pread may deliver less than asked. A failure after some bytes gives the short
// count, not -1, so callers have to compare the result with count.
int64_t ReadAt(int descriptor, int64_t offset, void* destination, int64_t count) {
  if (offset < 0 || count < 0) return -1;
  auto* out = static_cast<uint8_t*>(destination);
  int64_t done = 0;
  while (done < count) {
    const ssize_t got =
        pread(descriptor, out + done, size_t(std::min<int64_t>(count - done, 1 << 30)), off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t FileSizeOf(int descriptor) {
  struct stat info;
  return fstat(descriptor, &info) == 0 ? int64_t(info.st_size) : 0;
}

int64_t ReadArchiveAt(const Archive& archive, int64_t offset, void* destination, int64_t count) {
  if (archive.file >= 0) return ReadAt(archive.file, offset, destination, count);
  if (offset < 0 || count < 0) return -1;
  const int64_t size = int64_t(archive.bytes.size());
  // Past the end the difference is negative and clamps to 0: with 100 bytes, offset 90 and count
  // 30 give 10, offset 120 gives 0.
  const int64_t got = std::clamp<int64_t>(size - offset, 0, count);
  if (got > 0) std::memcpy(destination, archive.bytes.data() + offset, size_t(got));
  return got;
}

int64_t ArchiveSizeOf(const Archive& archive) {
  return archive.file >= 0 ? FileSizeOf(archive.file) : int64_t(archive.bytes.size());
}

int OpenRegularFile(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    gArchive.error = OpenErrorCode(errno);
    return -1;
  }
  struct stat info;
  // A read-only open succeeds on directories too, hence the type check; the caller owns only a
  // descriptor that is returned.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    gArchive.error = kArchiveFileNotFound;
    return -1;
  }
  return descriptor;
}

}  // namespace glozmu
