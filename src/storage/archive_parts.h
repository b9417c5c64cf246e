// What the archive's source files share among themselves: byte helpers, positioned reads, and the
// steps of opening an archive and reading a member. Only storage/archive*.cpp, zip_directory.cpp,
// seek_index.cpp and member_inflate.cpp include it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "storage/archive.h"

namespace glozmu {

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// --- archive_io.cpp: the files underneath ---------------------------------------------------

// Bytes read at offset (short at the end of the file); -1 when the read fails.
int64_t ReadAt(int descriptor, int64_t offset, void* destination, int64_t count);
int64_t FileSizeOf(int descriptor);
// The same from the archive, on disk or in memory.
int64_t ReadArchiveAt(const Archive& archive, int64_t offset, void* destination, int64_t count);
int64_t ArchiveSizeOf(const Archive& archive);
// A read-only descriptor for a regular file, or -1 with the error code in gArchive.error.
int OpenRegularFile(const std::string& path);

// --- zip_directory.cpp ----------------------------------------------------------------------

// Appends an entry per local header from offset 0 up to the central directory; stops at the
// first damaged header (gArchive.error says why), keeping the entries before it.
void ReadLocalHeaders(Archive& archive, int64_t fileSize);
// The archive comment, found through the end-of-central-directory record in the file's last
// 1,500 bytes; empty when there is none.
std::vector<uint8_t> ReadArchiveComment(const Archive& archive, int64_t fileSize);

// --- seek_index.cpp -------------------------------------------------------------------------

// Adds the seek points of the comment's "OMZ" index to the entries they name.
void ParseSeekIndex(Archive& archive, std::span<const uint8_t> comment);
// The seek point with the largest windowBase below position (the first of equals), or null.
const SeekPoint* ChooseSeekPoint(const std::vector<SeekPoint>* points, int32_t position);

// --- member_inflate.cpp ---------------------------------------------------------------------

// The decoder's working memory: zlib's stream (and with it its window), the window a seek point
// restores, and the input read from the archive.
struct MemberDecoder {
  static constexpr int kInputChunk = 65536;  // larger reads: small inflate calls cost a quarter of the speed
  z_stream stream{};
  bool ready = false;  // stream initialised
  uint8_t window[kArchiveWindowSize];
  uint8_t history[kArchiveWindowSize];
  uint8_t input[kInputChunk];
  MemberDecoder() = default;
  MemberDecoder(const MemberDecoder&) = delete;
  MemberDecoder& operator=(const MemberDecoder&) = delete;
  ~MemberDecoder();
};

enum DecoderResult : int32_t {
  kDecodeUnusableSeekPoint = -1,
  kDecodeInputExhausted = -2,
  kDecodeInvalidData = -3,
  kDecodeOutOfMemory = -4,  // has no archive code of its own: it is stored as it is
  kDecodeNotDeflated = -5,
};

// Decodes bytes [start, start + count) of a deflated member into destination, resuming from seek
// (or from the member's first byte when seek is null). Returns 0 or a DecoderResult.
int32_t DecodeArchiveMember(const Archive& archive, const OpenMember& member, const SeekPoint* seek,
                            int64_t start, int64_t count, uint8_t* destination);

// --- archive_errors.cpp ---------------------------------------------------------------------

// The archive code of a failed open(2) (errno).
int32_t OpenErrorCode(int error);
// The archive code of a decoder result (309 to 312; out of memory stays -4).
int32_t MapDecoderResult(int32_t result);

}  // namespace glozmu
