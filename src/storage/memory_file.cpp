#include "storage/memory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "core/short_string.h"
#include "core/warnings.h"
#include "storage/archive.h"

namespace glozmu {

namespace {

// Larger files are not loaded at all: no asset comes near it, and a damaged archive header must not
// make us allocate gigabytes.
constexpr int64_t kLargestFile = 256 << 20;

int32_t SlotBase(int slot) { return slot == 1 ? kSecondSlotOffset : 0; }

// Room for size bytes in slot: its half of the buffer when the file fits, else its own block.
uint8_t* PrepareSlot(int slot, int32_t size) {
  if (gMemoryFiles.buffer.empty()) InitMemoryFiles();
  MemoryFileSlot& storage = gMemoryFiles.slots[slot];
  uint8_t* bytes;
  if (size <= kSecondSlotOffset) {
    storage.overflow.clear();
    storage.overflow.shrink_to_fit();
    bytes = gMemoryFiles.buffer.data() + SlotBase(slot);
  } else {
    storage.overflow.assign(size_t(size), 0);
    bytes = storage.overflow.data();
  }
  // A failed read must not leave the previous file's bytes behind.
  std::memset(bytes, 0, size_t(size));
  storage.bytes = bytes;
  storage.size = size;
  return bytes;
}

// One block read of the whole file through the archive's file operations; their error code is
// not looked at (a failed read leaves zeros).
int32_t LoadWholeFile(std::string_view name, int slot) {
  ArchiveFile handle;
  ArchiveAssign(handle, name);
  ArchiveReset(handle, 1);
  int64_t size = ArchiveFileSize(handle);
  if (size < 0 || size > kLargestFile) size = 0;
  uint8_t* bytes = PrepareSlot(slot, int32_t(size));
  ArchiveBlockRead(handle, bytes, int32_t(size));
  ArchiveClose(handle);
  return int32_t(size);
}

// The byte at buffer offset of an open file; zero outside the file's storage.
uint8_t ByteAt(const MemoryFile& file, int64_t offset) {
  if (file.slot < 0 || file.slot > 1 || offset >= file.end) return 0;
  const MemoryFileSlot& storage = gMemoryFiles.slots[file.slot];
  int64_t index = offset - SlotBase(file.slot);
  if (index < 0 || index >= storage.size || storage.bytes == nullptr) return 0;
  return storage.bytes[index];
}

int32_t Advance(int32_t position, int64_t count) {
  int64_t next = int64_t(position) + count;
  return int32_t(
      std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

MemoryFileState gMemoryFiles;

void ResetMemoryFiles() { gMemoryFiles = MemoryFileState{}; }

void InitMemoryFiles() {
  ResetMemoryFiles();
  gMemoryFiles.buffer.assign(kMemoryFileBufferSize, 0);
}

namespace {

// Takes the next slot and fills it through load(slot) -> size; false when both slots are busy.
template <typename Load>
bool TakeSlot(std::string_view what, MemoryFile& file, Load load) {
  MemoryFileState& state = gMemoryFiles;
  if (state.firstSlotBusy && state.secondSlotActive) {
    Warn("cannot open \"%.*s\": two memory files are already open",
         int(std::min<size_t>(what.size(), kShortStringMax)), what.data());
    file = MemoryFile{};
    return false;
  }
  const int slot = state.firstSlotBusy ? 1 : 0;
  const int32_t size = load(slot);
  file.slot = slot;
  file.position = SlotBase(slot);
  file.end = SlotBase(slot) + size;
  state.secondSlotActive = slot == 1;
  state.firstSlotBusy = true;
  return true;
}

}  // namespace

bool OpenMemoryFile(std::string_view name, MemoryFile& file) {
  return TakeSlot(name, file, [&](int slot) { return LoadWholeFile(ShortString(name), slot); });
}

bool OpenMemoryFileBytes(std::span<const uint8_t> bytes, MemoryFile& file) {
  return TakeSlot("(bytes)", file, [&](int slot) {
    const int32_t size = int32_t(std::min<size_t>(bytes.size(), size_t(kLargestFile)));
    if (size > 0)
      std::memcpy(PrepareSlot(slot, size), bytes.data(), size_t(size));
    else
      PrepareSlot(slot, 0);
    return size;
  });
}

void ReadMemoryFile(MemoryFile& file, void* destination, int32_t count) {
  if (count <= 0) return;
  auto* out = static_cast<uint8_t*>(destination);
  const std::span<const uint8_t> available = MemoryFileBytes(file);
  const size_t copied = std::min<size_t>(available.size(), size_t(count));
  if (copied > 0) std::memcpy(out, available.data(), copied);
  if (size_t(count) > copied) std::memset(out + copied, 0, size_t(count) - copied);
  file.position = Advance(file.position, count);
}

std::string ReadMemoryFileLine(MemoryFile& file) {
  std::string line;
  if (file.position >= file.end) return line;
  bool endedOnReturn = false;
  do {
    const uint8_t byte = ByteAt(file, file.position);
    file.position = Advance(file.position, 1);
    if (byte == 13) {
      endedOnReturn = true;
      break;
    }
    line += char(byte);
  } while (file.position < file.end && line.size() < kShortStringMax);
  // The line feed of CR LF is skipped unseen, even when the CR was the file's last byte.
  if (endedOnReturn) file.position = Advance(file.position, 1);
  return line;
}

void SeekMemoryFile(MemoryFile& file, int32_t newPosition) { file.position = newPosition; }

void CloseMemoryFile(MemoryFile& file) {
  // A refused open took no slot, so there is nothing to release for it.
  if (file.slot < 0) return;
  if (gMemoryFiles.secondSlotActive) {
    gMemoryFiles.secondSlotActive = false;
  } else {
    gMemoryFiles.firstSlotBusy = false;
  }
  file.slot = -1;
}

int32_t MemoryFileLineNumber(const MemoryFile& file, int32_t position) {
  if (file.slot < 0 || file.slot > 1) return 0;
  int32_t line = 1;
  for (int64_t at = SlotBase(file.slot); at < position && at < file.end; ++at) {
    if (ByteAt(file, at) != 13) continue;
    ++line;
    ++at;  // the byte after a carriage return belongs to the line end, whatever it is
  }
  return line;
}

std::span<const uint8_t> MemoryFileBytes(const MemoryFile& file) {
  if (file.slot < 0 || file.slot > 1 || file.position >= file.end) return {};
  const MemoryFileSlot& storage = gMemoryFiles.slots[file.slot];
  const int64_t first = int64_t(file.position) - SlotBase(file.slot);
  const int64_t last = std::min<int64_t>(int64_t(file.end) - SlotBase(file.slot), storage.size);
  if (first < 0 || first >= last || storage.bytes == nullptr) return {};
  return {storage.bytes + first, size_t(last - first)};
}

}  // namespace glozmu
