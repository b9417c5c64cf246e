#include "storage/archive.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "core/short_string.h"
#include "storage/archive_parts.h"

namespace glozmu {

ArchiveState gArchive;

void ResetArchive() { gArchive = ArchiveState{}; }

Archive::~Archive() {
  if (file >= 0) close(file);
}

std::string NormalizeArchiveName(std::string_view name) {
  std::string normalized = UpperCaseAscii(name);
  std::replace(normalized.begin(), normalized.end(), '/', '\\');
  return normalized;
}

Archive* OpenArchive(std::string_view path) {
  gArchive.error = 0;
  std::unique_ptr<Archive> archive;
  try {
    archive = std::make_unique<Archive>();
  } catch (const std::bad_alloc&) {
    gArchive.error = kArchiveRecordOutOfMemory;
    return nullptr;
  }
  archive->file = OpenRegularFile(std::string(path));
  if (archive->file < 0) return nullptr;
  archive->isOpen = 1;
  const size_t slash = path.find_last_of("/\\");
  archive->name = ShortString(slash == std::string_view::npos ? path : path.substr(slash + 1));
  const int64_t fileSize = FileSizeOf(archive->file);
  // Damage found in either step is recorded in gArchive.error; the members read so far stay usable.
  ReadLocalHeaders(*archive, fileSize);
  ParseSeekIndex(*archive, ReadArchiveComment(*archive, fileSize));
  gArchive.open.push_back(std::move(archive));
  return gArchive.open.back().get();
}

}  // namespace glozmu
