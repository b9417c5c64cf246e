/*
 * Builds the entry list from the local headers and fetches the comment at the end of the archive.
 * ReadLocalHeaders hops from member to member starting at offset 0 and stops at the first central
 * header. Its failures go into gArchive.error, and entries added before a failure stay in the
 * list. ReadArchiveComment does not depend on that list, only on the file size.
 */
#include <algorithm>
#include <limits>
#include <new>

#include "core/short_string.h"
#include "storage/archive_parts.h"

namespace glozmu {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr int kLocalHeaderSize = 30;
constexpr int kEndRecordSize = 22;
constexpr uint16_t kLongestExtraField = 255;

}  // namespace

void ReadLocalHeaders(Archive& archive, int64_t fileSize) {
  int64_t offset = 0;
  for (;;) {
    uint8_t header[kLocalHeaderSize];
    const int64_t got = ReadArchiveAt(archive, offset, header, kLocalHeaderSize);
    // Tested before the full-size check, since four bytes are enough to recognise the end of the
    // members.
    if (got >= 4 && Le32(header) == kCentralHeaderSignature) return;
    if (got < 4 || Le32(header) != kLocalHeaderSignature) {
      gArchive.error = kArchiveBadSignature;
      return;
    }
    if (got < kLocalHeaderSize) {
      gArchive.error = kIoReadError;
      return;
    }
    const uint16_t nameLength = Le16(header + 26);
    const uint16_t extraLength = Le16(header + 28);
    // Keeps the name within the fixed buffer below.
    if (nameLength > kShortStringMax) {
      gArchive.error = kArchiveNameTooLong;
      return;
    }
    if (extraLength > kLongestExtraField) {
      gArchive.error = kArchiveExtraTooLong;
      return;
    }
    char name[kShortStringMax];
    // Summed in 64 bits so that the range check sees the true value before it is narrowed. At
    // offset 0, an 8-byte name and no extra field put the data at 38.
    const int64_t dataOffset = offset + kLocalHeaderSize + nameLength + extraLength;
    // Offsets are 32-bit; a member that starts beyond the file cannot be read either.
    if (ReadArchiveAt(archive, offset + kLocalHeaderSize, name, nameLength) != nameLength ||
        dataOffset > std::min<int64_t>(fileSize, std::numeric_limits<int32_t>::max())) {
      gArchive.error = kIoReadError;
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
      gArchive.error = kArchiveEntryOutOfMemory;
      return;
    }
    ++archive.entryCount;
    // The local entry has been moved from, so the size comes from the stored one. Data at 38 with
    // 100 compressed bytes puts the next header at 138.
    offset = dataOffset + archive.entries.back().compressedSize;
  }
}

std::vector<uint8_t> ReadArchiveComment(const Archive& archive, int64_t fileSize) {
  // A file shorter than the tail is read whole; below 22 bytes the search never starts and the
  // comment is empty.
  const int64_t tailSize = std::min<int64_t>(fileSize, kArchiveTailSize);
  uint8_t tail[kArchiveTailSize] = {};
  ReadArchiveAt(archive, fileSize - tailSize, tail, tailSize);
  // The record is the first signature found searching the tail from its front.
  for (int64_t at = 0; at + kEndRecordSize <= tailSize; ++at) {
    if (Le32(tail + at) != kEndRecordSignature) continue;
    std::vector<uint8_t> comment(Le16(tail + at + 20));
    const int64_t got = ReadArchiveAt(archive, fileSize - tailSize + at + kEndRecordSize, comment.data(),
                                      int64_t(comment.size()));
    // A short read shortens the comment, and a negative result empties it.
    comment.resize(size_t(std::max<int64_t>(got, 0)));
    return comment;
  }
  return {};
}

}  // namespace glozmu
