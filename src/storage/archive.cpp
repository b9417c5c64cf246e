#include "storage/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "core/short_string.h"
#include "storage/data_directory.h"

namespace glozmu {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr int kLocalHeaderSize = 30;
constexpr int kEndRecordSize = 22;
constexpr int kSeekRecordSize = 16;
constexpr uint8_t kIndexEndMark = 255;
// The decoder may run past the member by up to one 4 KiB refill (see InputLimit); reading is done
// in larger pieces because small inflate calls cost a quarter of the speed.
constexpr int64_t kRefillStep = 4096;
constexpr int kInputChunk = 65536;

std::vector<std::unique_ptr<Archive>> openArchives;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bytes read at offset (short at the end of the file); -1 when the read fails.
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

int32_t OpenErrorCode(int error) {
  switch (error) {
    case ENOENT:
      return kArchiveFileNotFound;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return kIoAccessDenied;
    default:
      return kIoReadError;
  }
}

// A read-only descriptor for a regular file, or -1 with the error code in ArchiveError.
int OpenRegularFile(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    ArchiveError = OpenErrorCode(errno);
    return -1;
  }
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    ArchiveError = kArchiveFileNotFound;
    return -1;
  }
  return descriptor;
}

int32_t NotOpenError(const ArchiveFile& file) {
  return file.osHandle == 0 ? kArchiveNotOpen : kIoFileNotOpen;
}

bool IsLooseOpen(const ArchiveFile& file) {
  return file.mode == kFileModeInput || file.mode == kFileModeOutput || file.mode == kFileModeInOut;
}

void ReadLocalHeaders(Archive& archive, int64_t fileSize) {
  int64_t offset = 0;
  for (;;) {
    uint8_t header[kLocalHeaderSize];
    const int64_t got = ReadAt(archive.file, offset, header, kLocalHeaderSize);
    if (got >= 4 && Le32(header) == kCentralHeaderSignature) return;
    if (got < 4 || Le32(header) != kLocalHeaderSignature) {
      ArchiveError = kArchiveBadSignature;
      return;
    }
    if (got < kLocalHeaderSize) {
      ArchiveError = kIoReadError;
      return;
    }
    const uint16_t nameLength = Le16(header + 26);
    const uint16_t extraLength = Le16(header + 28);
    if (nameLength > kShortStringMax) {
      ArchiveError = kArchiveNameTooLong;
      return;
    }
    if (extraLength > 255) {
      ArchiveError = kArchiveExtraTooLong;
      return;
    }
    char name[kShortStringMax];
    const int64_t dataOffset = offset + kLocalHeaderSize + nameLength + extraLength;
    // Offsets are 32-bit; a member that starts beyond the file cannot be read either.
    if (ReadAt(archive.file, offset + kLocalHeaderSize, name, nameLength) != nameLength ||
        dataOffset > std::min<int64_t>(fileSize, std::numeric_limits<int32_t>::max())) {
      ArchiveError = kIoReadError;
      return;
    }
    ArchiveEntry entry;
    entry.name.assign(name, nameLength);
    entry.method = Le16(header + 8);
    entry.dataOffset = int32_t(dataOffset);
    entry.compressedSize = Le32(header + 18);
    entry.uncompressedSize = Le32(header + 22);
    try {
      archive.entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      ArchiveError = kArchiveEntryOutOfMemory;
      return;
    }
    ++archive.entryCount;
    offset = dataOffset + archive.entries.back().compressedSize;
  }
}

void AddSeekPoint(ArchiveEntry& entry, SeekPoint point) {
  for (const SeekPoint& existing : entry.seekPoints)
    if (existing.compressedOffset == point.compressedOffset) return;
  try {
    entry.seekPoints.push_back(std::move(point));
  } catch (const std::bad_alloc&) {
    ArchiveError = kArchiveEntryOutOfMemory;
  }
}

void ParseCommentIndex(Archive& archive, const uint8_t* comment, size_t length) {
  if (length == 0) return;
  if (length < 3 || std::memcmp(comment, "OMZ", 3) != 0) {
    ArchiveError = kArchiveBadComment;
    return;
  }
  size_t at = 3;
  while (at < length) {
    const uint8_t* terminator = static_cast<const uint8_t*>(std::memchr(comment + at, 0, length - at));
    if (terminator == nullptr) return;
    const std::string name = NormalizeArchiveName(
        std::string_view(reinterpret_cast<const char*>(comment + at), size_t(terminator - (comment + at))));
    at = size_t(terminator - comment) + 1;
    ArchiveEntry* target = nullptr;
    for (ArchiveEntry& entry : archive.entries) {
      if (NormalizeArchiveName(entry.name) == name) {
        target = &entry;
        break;
      }
    }
    while (at < length && comment[at] != kIndexEndMark) {
      if (length - at < kSeekRecordSize) return;
      const uint8_t* record = comment + at;
      const uint16_t windowLength = Le16(record + 14);
      if (length - at - kSeekRecordSize < windowLength) return;
      if (target != nullptr) {
        SeekPoint point;
        point.compressedOffset = int32_t(Le32(record));
        point.windowBase = int32_t(Le32(record + 4));
        point.bitState = int32_t(Le32(record + 8));
        point.windowPosition = Le16(record + 12);
        point.windowData.assign(record + kSeekRecordSize, record + kSeekRecordSize + windowLength);
        AddSeekPoint(*target, std::move(point));
      }
      at += kSeekRecordSize + windowLength;
    }
    ++at;  // the end mark
  }
}

void ReadCommentIndex(Archive& archive, int64_t fileSize) {
  const int64_t tailSize = std::min<int64_t>(fileSize, kArchiveTailSize);
  uint8_t tail[kArchiveTailSize] = {};
  ReadAt(archive.file, fileSize - tailSize, tail, tailSize);
  for (int64_t at = 0; at + kEndRecordSize <= tailSize; ++at) {
    if (Le32(tail + at) != kEndRecordSignature) continue;
    const uint16_t commentLength = Le16(tail + at + 20);
    std::vector<uint8_t> comment(commentLength);
    const int64_t got =
        ReadAt(archive.file, fileSize - tailSize + at + kEndRecordSize, comment.data(), commentLength);
    ParseCommentIndex(archive, comment.data(), size_t(std::max<int64_t>(got, 0)));
    return;
  }
}

// The seek point with the largest windowBase below position; the first of equals.
const SeekPoint* ChooseSeekPoint(const std::vector<SeekPoint>* points, int32_t position) {
  if (points == nullptr) return nullptr;
  const SeekPoint* best = nullptr;
  for (const SeekPoint& point : *points)
    if (point.windowBase < position && (best == nullptr || point.windowBase > best->windowBase))
      best = &point;
  return best;
}

// Copies the runs of the seek point's window data into the window; runs that leave the window or
// the data are cut there.
void RestoreWindow(const SeekPoint& seek, uint8_t* window) {
  const std::vector<uint8_t>& data = seek.windowData;
  size_t at = 0;
  while (data.size() - at >= 4) {
    const size_t offset = Le16(data.data() + at);
    const size_t length = Le16(data.data() + at + 2);
    at += 4;
    const size_t available = std::min(length, data.size() - at);
    if (offset < size_t(kArchiveWindowSize))
      std::memcpy(window + offset, data.data() + at,
                  std::min(available, size_t(kArchiveWindowSize) - offset));
    at += available;
  }
}

int32_t MapDecoderResult(int32_t result) {
  switch (result) {
    case -1:
      return kArchiveDecoderFailed;
    case -2:
      return kArchiveInputExhausted;
    case -3:
      return kArchiveInvalidData;
    case -5:
      return kArchiveUnsupportedMethod;
    default:
      return result;
  }
}

struct InflateStream {
  z_stream stream{};
  bool ready = false;
  ~InflateStream() {
    if (ready) inflateEnd(&stream);
  }
};

// Where compressed input ends for a decode starting at consumed offset first: refills of 4 KiB go
// on while the count of bytes handed to the decoder is at most compressedSize + 2.
int64_t InputLimit(int64_t first, uint32_t compressedSize) {
  const int64_t last = int64_t(compressedSize) + 2;
  if (first > last) return first;
  return first + kRefillStep * ((last - first) / kRefillStep + 1);
}

void CloseLoose(ArchiveFile& file) {
  if (IsLooseOpen(file) && file.osHandle >= 0) close(file.osHandle);
}

}  // namespace

Archive::~Archive() {
  if (file >= 0) close(file);
}

ArchiveFile::~ArchiveFile() { CloseLoose(*this); }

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
  other.mode = kFileModeClosed;
  other.osHandle = 0;
  return *this;
}

std::string NormalizeArchiveName(std::string_view name) {
  std::string normalized = UpperCaseAscii(name);
  std::replace(normalized.begin(), normalized.end(), '/', '\\');
  return normalized;
}

Archive* OpenArchive(std::string_view path) {
  ArchiveError = 0;
  std::unique_ptr<Archive> archive;
  try {
    archive = std::make_unique<Archive>();
  } catch (const std::bad_alloc&) {
    ArchiveError = kArchiveRecordOutOfMemory;
    return nullptr;
  }
  archive->file = OpenRegularFile(std::string(path));
  if (archive->file < 0) return nullptr;
  archive->isOpen = 1;
  const size_t slash = path.find_last_of("/\\");
  archive->name = ShortString(slash == std::string_view::npos ? path : path.substr(slash + 1));
  const int64_t fileSize = FileSizeOf(archive->file);
  ReadLocalHeaders(*archive, fileSize);
  ReadCommentIndex(*archive, fileSize);
  openArchives.push_back(std::move(archive));
  return openArchives.back().get();
}

void ResetArchives() { openArchives.clear(); }

void ArchiveAssign(ArchiveFile& file, std::string_view name) {
  file = ArchiveFile{};  // closes a loose file still open
  file.osHandle = kInvalidOsHandle;
  file.name = ShortString(name);
}

void ArchiveReset(ArchiveFile& file, int32_t recordSize) {
  ArchiveError = 0;
  // Sizes are divided by the record size; a record is at least one byte.
  recordSize = std::max(recordSize, 1);
  if (IsLooseOpen(file) || file.mode == kFileModeMember) {
    const std::string name = file.name;
    ArchiveAssign(file, name);
  }
  if (std::optional<std::filesystem::path> loose = ResolveLooseFile(file.name)) {
    const int descriptor = OpenRegularFile(loose->string());
    if (descriptor < 0) return;
    file.mode = kFileModeInput;
    file.osHandle = descriptor;
    file.recordSize = recordSize;
    file.loosePosition = 0;
    return;
  }
  const std::string wanted = NormalizeArchiveName(file.name);
  for (const std::unique_ptr<Archive>& archive : openArchives) {
    for (const ArchiveEntry& entry : archive->entries) {
      if (NormalizeArchiveName(entry.name) != wanted) continue;
      std::string name = file.name;
      file = ArchiveFile{};
      file.member = std::make_unique<OpenMember>(OpenMember{archive.get(), entry.method, entry.dataOffset,
                                                            entry.compressedSize, entry.uncompressedSize, 0,
                                                            &entry.seekPoints});
      file.mode = kFileModeMember;
      file.osHandle = kMemberOsHandle;
      file.recordSize = recordSize;
      file.name = std::move(name);
      return;
    }
  }
  ArchiveError = kArchiveFileNotFound;
}

int32_t ArchiveFileSize(const ArchiveFile& file) {
  if (file.mode == kFileModeMember) return int32_t(file.member->uncompressedSize / uint32_t(file.recordSize));
  if (IsLooseOpen(file))
    return int32_t(
        std::min<int64_t>(FileSizeOf(file.osHandle) / file.recordSize, std::numeric_limits<int32_t>::max()));
  return 0;
}

void ArchiveSeek(ArchiveFile& file, int32_t position) {
  ArchiveError = 0;
  if (file.mode == kFileModeMember) {
    OpenMember& member = *file.member;
    if (position < 0 || uint32_t(position) > member.uncompressedSize) {
      ArchiveError = kArchiveSeekBeyondEnd;
      return;
    }
    member.position = position;
  } else if (IsLooseOpen(file)) {
    file.loosePosition = int64_t(position) * file.recordSize;
  } else {
    ArchiveError = NotOpenError(file);
  }
}

void ArchiveBlockRead(ArchiveFile& file, void* destination, int32_t count) {
  ArchiveError = 0;
  if (count <= 0) return;
  if (IsLooseOpen(file)) {
    const int64_t wanted = int64_t(count) * file.recordSize;
    const int64_t got = ReadAt(file.osHandle, file.loosePosition, destination, wanted);
    if (got > 0) file.loosePosition += got;
    if (got != wanted) ArchiveError = kIoReadError;
    return;
  }
  if (file.mode != kFileModeMember) {
    ArchiveError = NotOpenError(file);
    return;
  }
  OpenMember& member = *file.member;
  if (member.position < 0 || uint32_t(member.position) >= member.uncompressedSize) return;
  const int64_t left = int64_t(member.uncompressedSize) - member.position;
  const int64_t wanted = std::min<int64_t>(int64_t(count) * file.recordSize, left);
  if (member.method == 0) {
    const int64_t got =
        ReadAt(member.archive->file, int64_t(member.dataOffset) + member.position, destination, wanted);
    if (got > 0) member.position += int32_t(got);
    return;
  }
  const SeekPoint* seek = ChooseSeekPoint(member.seekPoints, member.position);
  const int32_t result = DecodeArchiveMember(*member.archive, member, seek, member.position, wanted,
                                             static_cast<uint8_t*>(destination));
  if (result == 0) {
    member.position = int32_t(std::min<int64_t>(member.position + wanted, member.uncompressedSize));
  } else {
    ArchiveError = MapDecoderResult(result);
  }
}

void ArchiveClose(ArchiveFile& file) {
  ArchiveError = 0;
  if (file.mode == kFileModeMember) {
    file = ArchiveFile{};
  } else if (IsLooseOpen(file)) {
    if (close(file.osHandle) != 0) ArchiveError = kIoReadError;
    file.mode = kFileModeClosed;
    file.osHandle = kInvalidOsHandle;
  } else {
    ArchiveError = NotOpenError(file);
  }
}

int32_t DecodeArchiveMember(const Archive& archive, const OpenMember& member, const SeekPoint* seek,
                            int64_t start, int64_t count, uint8_t* destination) {
  if (member.method != 8) return -5;
  if (count <= 0) return 0;
  const int64_t stop = start + count;
  std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[kArchiveWindowSize]());
  std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[kInputChunk]);
  if (!window || !input) return -4;

  int64_t consumed = 0;  // compressed bytes from dataOffset handed to the decoder so far
  int64_t produced = 0;  // uncompressed offset of the next output byte
  InflateStream z;
  if (inflateInit2(&z.stream, -15) != Z_OK) return -4;
  z.ready = true;
  if (seek != nullptr) {
    const int bits = (seek->bitState >> 16) & 0xFF;
    if (seek->windowPosition >= kArchiveWindowSize || bits > 16) return -1;
    RestoreWindow(*seek, window.get());
    if (bits > 0 && inflatePrime(&z.stream, bits, seek->bitState & ((1 << bits) - 1)) != Z_OK) return -1;
    // The dictionary goes oldest byte first: the part after the write position wrapped earlier.
    std::unique_ptr<uint8_t[]> history(new (std::nothrow) uint8_t[kArchiveWindowSize]);
    if (!history) return -4;
    const size_t older = kArchiveWindowSize - seek->windowPosition;
    std::memcpy(history.get(), window.get() + seek->windowPosition, older);
    std::memcpy(history.get() + older, window.get(), seek->windowPosition);
    if (inflateSetDictionary(&z.stream, history.get(), kArchiveWindowSize) != Z_OK) return -1;
    consumed = seek->compressedOffset;
    const int64_t base = seek->windowBase;
    produced = base + seek->windowPosition;
    // Requested bytes that are still in the restored window.
    const int64_t from = std::max(start, base), to = std::min(stop, produced);
    if (from < to) std::memcpy(destination + (from - start), window.get() + (from - base), size_t(to - from));
  }
  if (produced >= stop) return 0;

  const int64_t inputEnd = InputLimit(consumed, member.compressedSize);
  bool exhausted = false;
  for (;;) {
    if (z.stream.avail_in == 0 && !exhausted) {
      int64_t got = -1;
      if (consumed < inputEnd)
        got = ReadAt(archive.file, int64_t(member.dataOffset) + consumed, input.get(),
                     std::min<int64_t>(kInputChunk, inputEnd - consumed));
      if (got <= 0) {
        exhausted = true;
      } else {
        consumed += got;
        z.stream.next_in = input.get();
        z.stream.avail_in = uInt(got);
      }
    }
    // Output before the requested range goes to the scratch window, the rest straight to the caller.
    uint8_t* out;
    int64_t room;
    if (produced < start) {
      out = window.get();
      room = std::min<int64_t>(start - produced, kArchiveWindowSize);
    } else {
      out = destination + (produced - start);
      room = std::min<int64_t>(stop - produced, std::numeric_limits<uInt>::max());
    }
    z.stream.next_out = out;
    z.stream.avail_out = uInt(room);
    const int result = inflate(&z.stream, Z_NO_FLUSH);
    produced += room - int64_t(z.stream.avail_out);
    switch (result) {
      case Z_STREAM_END:
        return 0;
      case Z_OK:
        break;
      case Z_BUF_ERROR:
        if (exhausted) return -2;
        break;
      case Z_MEM_ERROR:
        return -4;
      default:
        return -3;
    }
    if (produced >= stop) return 0;
  }
}

}  // namespace glozmu
