// The file handles the memory-file loader reads through: a loose file below the data directory,
// or a member of an open archive read stored or through the resumable decoder.
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "core/short_string.h"
#include "storage/archive_parts.h"
#include "storage/data_directory.h"

namespace glozmu {

namespace {

// A cleared handle (osHandle 0: fresh, moved from, or a closed member) gives 303; an assigned one
// or a closed loose file holds -1 and gives 103.
int32_t NotOpenError(const ArchiveFile& file) {
  return file.osHandle == 0 ? kArchiveNotOpen : kIoFileNotOpen;
}

bool IsLooseOpen(const ArchiveFile& file) {
  return file.mode == kFileModeInput || file.mode == kFileModeOutput || file.mode == kFileModeInOut;
}

void CloseLoose(ArchiveFile& file) {
  if (IsLooseOpen(file) && file.osHandle >= 0) close(file.osHandle);
}

// The first member of the open archives, in opening and file order, with the same normalised name.
const ArchiveEntry* FindMember(std::string_view name, const Archive*& archive) {
  // Both sides are normalised, so a request for data/logo.bmp finds a member stored as
  // Data\Logo.BMP: each becomes DATA\LOGO.BMP.
  const std::string wanted = NormalizeArchiveName(name);
  for (const std::unique_ptr<Archive>& open : gArchive.open) {
    for (const ArchiveEntry& entry : open->entries) {
      if (NormalizeArchiveName(entry.name) != wanted) continue;
      archive = open.get();
      return &entry;
    }
  }
  return nullptr;
}

void ReadMember(OpenMember& member, int32_t recordSize, void* destination, int32_t count) {
  if (member.position < 0 || uint32_t(member.position) >= member.uncompressedSize) return;
  const int64_t left = int64_t(member.uncompressedSize) - member.position;
  // The request is cut to what is left: 10 records of 16 bytes at position 900 of 1,000 ask for
  // 100 bytes, not 160.
  const int64_t wanted = std::min<int64_t>(int64_t(count) * recordSize, left);
  if (member.method == 0) {
    const int64_t got =
        ReadArchiveAt(*member.archive, int64_t(member.dataOffset) + member.position, destination, wanted);
    if (got > 0) member.position += int32_t(got);
    return;
  }
  const SeekPoint* seek = ChooseSeekPoint(member.seekPoints, member.position);
  const int32_t result = DecodeArchiveMember(*member.archive, member, seek, member.position, wanted,
                                             static_cast<uint8_t*>(destination));
  // The position moves only after success, so a failed read can be repeated from the same byte.
  if (result == 0) {
    member.position = int32_t(std::min<int64_t>(member.position + wanted, member.uncompressedSize));
  } else {
    gArchive.error = MapDecoderResult(result);
  }
}

}  // namespace

ArchiveFile::~ArchiveFile() { CloseLoose(*this); }

// The members' default values are set first, so the assignment finds no descriptor of its own to
// close.
ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept { *this = std::move(other); }

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
  if (this == &other) return *this;
  CloseLoose(*this);
  mode = other.mode;
  osHandle = other.osHandle;
  recordSize = other.recordSize;
  name = std::move(other.name);
  member = std::move(other.member);
  loosePosition = other.loosePosition;
  // Without this both objects' destructors would close the same descriptor.
  other.mode = kFileModeClosed;
  other.osHandle = 0;
  return *this;
}

void ArchiveAssign(ArchiveFile& file, std::string_view name) {
  file = ArchiveFile{};  // closes a loose file still open
  file.osHandle = kInvalidOsHandle;
  file.name = ShortString(name);
}

void ArchiveReset(ArchiveFile& file, int32_t recordSize) {
  gArchive.error = 0;
  // Sizes are divided by the record size; a record is at least one byte.
  recordSize = std::max(recordSize, 1);
  if (IsLooseOpen(file) || file.mode == kFileModeMember) {
    // The copy is needed: ArchiveAssign replaces the whole handle before it reads its name
    // argument, which would otherwise view the string just replaced.
    const std::string name = file.name;
    ArchiveAssign(file, name);
  }
  if (std::optional<std::filesystem::path> loose = ResolveLooseFile(file.name)) {
    const int descriptor = OpenRegularFile(loose->string());
    // A resolved loose file that fails to open ends the search here: the archives are not tried
    // and the handle stays unopened.
    if (descriptor < 0) return;
    file.mode = kFileModeInput;
    file.osHandle = descriptor;
    file.recordSize = recordSize;
    file.loosePosition = 0;
    return;
  }
  const Archive* archive = nullptr;
  const ArchiveEntry* entry = FindMember(file.name, archive);
  if (entry == nullptr) {
    gArchive.error = kArchiveFileNotFound;
    return;
  }
  std::string name = std::move(file.name);
  file = ArchiveFile{};
  // These pointers lead into the Archive and its entry. Opening more archives moves only the
  // unique_ptrs, so they hold, but ResetArchive destroys their targets: read no member opened
  // before it.
  file.member = std::make_unique<OpenMember>(OpenMember{archive, entry->method, entry->dataOffset,
                                                        entry->compressedSize, entry->uncompressedSize, 0,
                                                        &entry->seekPoints});
  file.mode = kFileModeMember;
  file.osHandle = kMemberOsHandle;
  file.recordSize = recordSize;
  file.name = std::move(name);
}

int32_t ArchiveFileSize(const ArchiveFile& file) {
  // ArchiveReset keeps recordSize at 1 or more, so an open handle never divides by zero. A partial
  // last record is not counted: 100 bytes in 16-byte records give 6.
  if (file.mode == kFileModeMember) return int32_t(file.member->uncompressedSize / uint32_t(file.recordSize));
  if (IsLooseOpen(file))
    return int32_t(
        std::min<int64_t>(FileSizeOf(file.osHandle) / file.recordSize, std::numeric_limits<int32_t>::max()));
  return 0;
}

void ArchiveSeek(ArchiveFile& file, int32_t position) {
  gArchive.error = 0;
  if (file.mode == kFileModeMember) {
    OpenMember& member = *file.member;
    if (position < 0 || uint32_t(position) > member.uncompressedSize) {
      gArchive.error = kArchiveSeekBeyondEnd;
      return;
    }
    member.position = position;
  } else if (IsLooseOpen(file)) {
    // A loose position is given in records, so 3 with 16-byte records becomes byte 48; a member's
    // is taken as bytes.
    file.loosePosition = int64_t(position) * file.recordSize;
  } else {
    gArchive.error = NotOpenError(file);
  }
}

void ArchiveBlockRead(ArchiveFile& file, void* destination, int32_t count) {
  gArchive.error = 0;
  if (count <= 0) return;
  if (IsLooseOpen(file)) {
    const int64_t wanted = int64_t(count) * file.recordSize;
    const int64_t got = ReadAt(file.osHandle, file.loosePosition, destination, wanted);
    if (got > 0) file.loosePosition += got;
    // A short read still moves the position by what arrived: 50 of 64 bytes advance it by 50 and
    // report kIoReadError.
    if (got != wanted) gArchive.error = kIoReadError;
  } else if (file.mode == kFileModeMember) {
    ReadMember(*file.member, file.recordSize, destination, count);
  } else {
    gArchive.error = NotOpenError(file);
  }
}

void ArchiveClose(ArchiveFile& file) {
  gArchive.error = 0;
  if (file.mode == kFileModeMember) {
    file = ArchiveFile{};
  } else if (IsLooseOpen(file)) {
    if (close(file.osHandle) != 0) gArchive.error = kIoReadError;
    // Marked closed even when close fails, so the destructor cannot close a descriptor number the
    // system may have reused. The name stays, so ArchiveReset can open the file again.
    file.mode = kFileModeClosed;
    file.osHandle = kInvalidOsHandle;
  } else {
    gArchive.error = NotOpenError(file);
  }
}

}  // namespace glozmu
