// The asset store: ZIP archives whose comment may carry an "OMZ" index of restart points into
// deflated members, and the small file interface the memory-file loader reads through. A name is
// looked up as a loose file in the data directory first, then as a member of the open archives.
// The work is spread over archive_*.cpp, zip_directory.cpp, seek_index.cpp and member_inflate.cpp;
// archive_parts.h is what they share.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu {

enum ArchiveErrorCode : int32_t {
  kArchiveFileNotFound = 2,
  kArchiveEntryOutOfMemory = 301,
  kArchiveRecordOutOfMemory = 302,
  kArchiveNotOpen = 303,
  kArchiveSeekBeyondEnd = 304,
  kArchiveBadSignature = 306,
  kArchiveNameTooLong = 307,
  kArchiveExtraTooLong = 308,
  kArchiveDecoderFailed = 309,
  kArchiveInputExhausted = 310,
  kArchiveInvalidData = 311,
  kArchiveUnsupportedMethod = 312,
  kArchiveBadComment = 313,
};

// I/O codes of loose files: 3 path not found, 5 access denied, 100 read past the end, 103 file not
// open.
constexpr int32_t kIoPathNotFound = 3;
constexpr int32_t kIoAccessDenied = 5;
constexpr int32_t kIoReadError = 100;
constexpr int32_t kIoFileNotOpen = 103;

struct SeekPoint {
  int32_t compressedOffset = 0;  // from dataOffset: first compressed byte not yet in the bit buffer
  int32_t windowBase = 0;        // uncompressed offset of window byte 0
  int32_t bitState = 0;          // bits 0-15 the bit buffer, bits 16-23 how many of them are valid
  uint16_t windowPosition = 0;
  std::vector<uint8_t> windowData;  // runs: offset (uint16), length (uint16), bytes
};

struct ArchiveEntry {
  std::string name;  // as stored in the local header
  int32_t method = 0;
  int32_t dataOffset = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  std::vector<SeekPoint> seekPoints;
};

struct Archive {
  int32_t isOpen = 0;
  std::string name;            // file name with extension, no directory
  int file = -1;               // read-only descriptor; -1 for an archive opened from memory
  std::vector<uint8_t> bytes;  // the whole archive, when it was opened from memory
  int32_t entryCount = 0;
  std::vector<ArchiveEntry> entries;  // in local-header order
  ~Archive();
};

// File handle states.
enum ArchiveFileMode : int32_t {
  kFileModeClosed = 55216,
  kFileModeInput = 55217,
  kFileModeOutput = 55218,
  kFileModeInOut = 55219,
  kFileModeMember = 55220,
};

struct OpenMember {
  const Archive* archive = nullptr;
  int32_t method = 0;
  int32_t dataOffset = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  int32_t position = 0;  // bytes from the member's start
  const std::vector<SeekPoint>* seekPoints = nullptr;
};

constexpr int32_t kInvalidOsHandle = -1;
constexpr int32_t kMemberOsHandle = 65535;

struct ArchiveFile {
  int32_t mode = kFileModeClosed;
  int32_t osHandle = 0;  // 0 cleared, -1 assigned, 65535 member, else a loose file's descriptor
  int32_t recordSize = 0;
  std::string name;
  std::unique_ptr<OpenMember> member;
  int64_t loosePosition = 0;  // bytes
  ArchiveFile() = default;
  // Moving hands over an open loose file; the source is left cleared.
  ArchiveFile(ArchiveFile&& other) noexcept;
  ArchiveFile& operator=(ArchiveFile&& other) noexcept;
  ~ArchiveFile();
};

struct MemberDecoder;

// The module's state: the open archives and the result of the last file operation.
struct ArchiveState {
  std::vector<std::unique_ptr<Archive>> open;  // in opening order; start-up opens one for the whole run
  int32_t error = 0;                       // last result: 0, an archive code above, or a loose-file I/O code
  std::shared_ptr<MemberDecoder> decoder;  // made by the first deflated read and kept for the next ones
};
extern ArchiveState gArchive;
// Closes every archive and clears the error (tests and tools start over).
void ResetArchive();

// Opens path and appends it to the open archives; nullptr when the file cannot be opened.
Archive* OpenArchive(std::string_view path);
// The same for an archive already in memory (a copy is kept), called name.
Archive* OpenArchiveBytes(std::span<const uint8_t> bytes, std::string_view name);

void ArchiveAssign(ArchiveFile& file, std::string_view name);
void ArchiveReset(ArchiveFile& file, int32_t recordSize);
int32_t ArchiveFileSize(const ArchiveFile& file);
void ArchiveSeek(ArchiveFile& file, int32_t position);
void ArchiveBlockRead(ArchiveFile& file, void* destination, int32_t count);
void ArchiveClose(ArchiveFile& file);

// Same-name comparison of requested, member and index names: `/` -> `\`, a-z upper-cased.
std::string NormalizeArchiveName(std::string_view name);

// A result code for people: "no such file (error 2)".
std::string DescribeArchiveError(int32_t error);

// Largest size the comment may have so that the end record still lies in the 1,500-byte tail.
constexpr int32_t kArchiveTailSize = 1500;
constexpr int32_t kArchiveCommentBudget = kArchiveTailSize - 22;
constexpr int32_t kArchiveWindowSize = 32768;

}  // namespace glozmu
