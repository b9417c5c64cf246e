#include "storage/archive.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "core/short_string.h"
#include "storage/archive_parts.h"

namespace glozmu {

ArchiveState gArchive;

void ResetArchive() {
  // The decoder's working memory carries nothing from one read to the next: it stays.
  std::shared_ptr<MemberDecoder> decoder = std::move(gArchive.decoder);
  gArchive = ArchiveState{};
  gArchive.decoder = std::move(decoder);
}

Archive::~Archive() {
  if (file >= 0) close(file);
}

std::string NormalizeArchiveName(std::string_view name) {
  std::string normalized = UpperCaseAscii(name);
  std::replace(normalized.begin(), normalized.end(), '/', '\\');
  return normalized;
}

namespace {

std::unique_ptr<Archive> NewArchive() {
  gArchive.error = 0;
  try {
    return std::make_unique<Archive>();
  } catch (const std::bad_alloc&) {
    gArchive.error = kArchiveRecordOutOfMemory;
    return nullptr;
  }
}

// Reads the directory and the seek index of an archive whose bytes can be read and appends it to
// the open archives.
Archive* AddArchive(std::unique_ptr<Archive> archive, std::string_view path) {
  archive->isOpen = 1;
  const size_t slash = path.find_last_of("/\\");
  archive->name = ShortString(slash == std::string_view::npos ? path : path.substr(slash + 1));
  const int64_t size = ArchiveSizeOf(*archive);
  // Damage found in either step is recorded in gArchive.error; the members read so far stay usable.
  ReadLocalHeaders(*archive, size);
  ParseSeekIndex(*archive, ReadArchiveComment(*archive, size));
  gArchive.open.push_back(std::move(archive));
  return gArchive.open.back().get();
}

}  // namespace

Archive* OpenArchive(std::string_view path) {
  std::unique_ptr<Archive> archive = NewArchive();
  if (archive == nullptr) return nullptr;
  archive->file = OpenRegularFile(std::string(path));
  if (archive->file < 0) return nullptr;
  return AddArchive(std::move(archive), path);
}

Archive* OpenArchiveBytes(std::span<const uint8_t> bytes, std::string_view name) {
  std::unique_ptr<Archive> archive = NewArchive();
  if (archive == nullptr) return nullptr;
  try {
    archive->bytes.assign(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    gArchive.error = kArchiveRecordOutOfMemory;
    return nullptr;
  }
  return AddArchive(std::move(archive), name);
}

}  // namespace glozmu
