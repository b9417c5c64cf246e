// Whole-file reading for the loaders: a file is read in one go (loose on disk or from the archive)
// into one of two slots and then consumed sequentially. Positions are offsets into the whole
// buffer: a file in the second slot starts at 1,250,000.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glozmu {

constexpr int32_t kMemoryFileBufferSize = 2500000;
constexpr int32_t kSecondSlotOffset = 1250000;

struct MemoryFile {
  int32_t end = 0;       // buffer offset one past the last byte
  int32_t position = 0;  // buffer offset of the next byte
  int32_t slot = -1;     // 0 or 1 while open; which storage the offsets refer to
};

// Where the bytes of an open slot are: its half of the buffer, or a block of its own for a file
// larger than the half.
struct MemoryFileSlot {
  std::vector<uint8_t> overflow;
  const uint8_t* bytes = nullptr;
  int32_t size = 0;
};

// The module's state: the buffer (allocated at start-up, freed when loading ends) and its slots.
struct MemoryFileState {
  std::vector<uint8_t> buffer;
  bool firstSlotBusy = false;
  bool secondSlotActive = false;  // the most recently opened file went into the second slot
  MemoryFileSlot slots[2];
};
extern MemoryFileState gMemoryFiles;
// Frees the buffer and both slots: what the end of loading does, and where tests start.
void ResetMemoryFiles();
// Allocates the buffer with both slots free (a module default at start-up; opening a file
// allocates it too when it is missing).
void InitMemoryFiles();

// Reads the whole file named as the data names it (`scr\script.sqp`): a loose file below the data
// directory first, else an archive member. A file larger than its slot still loads whole. A missing file
// gives an empty file (position == end) that still takes its slot. Returns false when it cannot take a slot
// at all (both slots busy): then the file is empty, a message goes to stderr and nothing needs closing.
bool OpenMemoryFile(std::string_view name, MemoryFile& file);

// The same for bytes already in memory (tests and fuzzers).
bool OpenMemoryFileBytes(std::span<const uint8_t> bytes, MemoryFile& file);

// Copies count bytes from position and advances position by count. Bytes past end read as zeros;
// nothing is ever read outside the file's storage.
void ReadMemoryFile(MemoryFile& file, void* destination, int32_t count);

// One text line: up to a carriage return (the byte after it is skipped unseen), at most 255
// characters a call.
std::string ReadMemoryFileLine(MemoryFile& file);

void SeekMemoryFile(MemoryFile& file, int32_t newPosition);

// Releases the most recently opened slot (files close in reverse order of opening).
void CloseMemoryFile(MemoryFile& file);

// The line (from 1) that the byte at buffer offset position lies in, counting line ends the way
// ReadMemoryFileLine reads them; 0 for a file that is not open. For messages.
int32_t MemoryFileLineNumber(const MemoryFile& file, int32_t position);

// The file's bytes from position to end (empty when exhausted), for parsers that walk a span.
std::span<const uint8_t> MemoryFileBytes(const MemoryFile& file);

}  // namespace glozmu
