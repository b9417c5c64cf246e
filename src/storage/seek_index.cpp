/*
 * Loads seek points from the archive comment and picks one for a read position. ParseSeekIndex
 * walks the comment once and stores each record in the entry of the same name, so archive.entries
 * must be filled before it runs. ChooseSeekPoint then searches one such list. An index that is cut
 * short sets no error here, and the points stored before the cut stay.
 */
#include <cstring>
#include <new>

#include "storage/archive_parts.h"

namespace glozmu {

namespace {

constexpr int kSeekRecordSize = 16;
constexpr uint8_t kIndexEndMark = 255;

// Appends point unless the entry already has one at the same compressedOffset (the first stays).
void AddSeekPoint(ArchiveEntry& entry, SeekPoint point) {
  for (const SeekPoint& existing : entry.seekPoints)
    if (existing.compressedOffset == point.compressedOffset) return;
  try {
    entry.seekPoints.push_back(std::move(point));
  } catch (const std::bad_alloc&) {
    gArchive.error = kArchiveEntryOutOfMemory;
  }
}

ArchiveEntry* FindEntry(Archive& archive, const std::string& normalizedName) {
  // Both sides are normalized before comparing; among entries with equal names the first gets the
  // points.
  for (ArchiveEntry& entry : archive.entries)
    if (NormalizeArchiveName(entry.name) == normalizedName) return &entry;
  return nullptr;
}

}  // namespace

// "OMZ", then per member: its name ending in a zero byte, seek records of 16 + L bytes, the byte 255.
// A record that would run past the comment ends the index.
void ParseSeekIndex(Archive& archive, std::span<const uint8_t> comment) {
  if (comment.empty()) return;
  const uint8_t* bytes = comment.data();
  const size_t length = comment.size();
  if (length < 3 || std::memcmp(bytes, "OMZ", 3) != 0) {
    gArchive.error = kArchiveBadComment;
    return;
  }
  size_t at = 3;
  while (at < length) {
    const auto* terminator = static_cast<const uint8_t*>(std::memchr(bytes + at, 0, length - at));
    if (terminator == nullptr) return;
    const std::string name = NormalizeArchiveName(
        std::string_view(reinterpret_cast<const char*>(bytes + at), size_t(terminator - (bytes + at))));
    at = size_t(terminator - bytes) + 1;
    // Null for a name the archive does not hold: its records are still stepped over, so that the
    // next name is found.
    ArchiveEntry* target = FindEntry(archive, name);
    while (at < length && bytes[at] != kIndexEndMark) {
      if (length - at < kSeekRecordSize) return;
      const uint8_t* record = bytes + at;
      const uint16_t windowLength = Le16(record + 14);
      // The check above keeps this subtraction from wrapping below zero. With windowLength 4 the
      // record takes 20 bytes.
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

// The base must lie strictly below position: with bases 100 and 200, position 200 gives the point
// at 100 and position 100 gives null. The list need not be sorted. The result points into the
// list, so changing the list can invalidate it.
const SeekPoint* ChooseSeekPoint(const std::vector<SeekPoint>* points, int32_t position) {
  if (points == nullptr) return nullptr;
  const SeekPoint* best = nullptr;
  for (const SeekPoint& point : *points)
    if (point.windowBase < position && (best == nullptr || point.windowBase > best->windowBase))
      best = &point;
  return best;
}

}  // namespace glozmu
