#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "storage/archive_parts.h"

namespace glozmu {

namespace {

// The decoder may run past the member by up to one 4 KiB refill (see InputLimit); reading is done
// in larger pieces because small inflate calls cost a quarter of the speed.
constexpr int64_t kRefillStep = 4096;
constexpr int kInputChunk = 65536;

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

}  // namespace

int32_t DecodeArchiveMember(const Archive& archive, const OpenMember& member, const SeekPoint* seek,
                            int64_t start, int64_t count, uint8_t* destination) {
  if (member.method != 8) return kDecodeNotDeflated;
  if (count <= 0) return 0;
  const int64_t stop = start + count;
  // Scratch for the output before the requested range, and the window a seek point restores.
  std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[kArchiveWindowSize]);
  if (!window) return kDecodeOutOfMemory;

  int64_t consumed = 0;  // compressed bytes from dataOffset handed to the decoder so far
  int64_t produced = 0;  // uncompressed offset of the next output byte
  InflateStream z;
  if (inflateInit2(&z.stream, -15) != Z_OK) return kDecodeOutOfMemory;
  z.ready = true;
  if (seek != nullptr) {
    const int bits = (seek->bitState >> 16) & 0xFF;
    if (seek->windowPosition >= kArchiveWindowSize || bits > 16) return kDecodeUnusableSeekPoint;
    // Window bytes that no run covers are zeros.
    std::memset(window.get(), 0, kArchiveWindowSize);
    RestoreWindow(*seek, window.get());
    if (bits > 0 && inflatePrime(&z.stream, bits, seek->bitState & ((1 << bits) - 1)) != Z_OK)
      return kDecodeUnusableSeekPoint;
    // The dictionary goes oldest byte first: the part after the write position wrapped earlier.
    std::unique_ptr<uint8_t[]> history(new (std::nothrow) uint8_t[kArchiveWindowSize]);
    if (!history) return kDecodeOutOfMemory;
    const size_t older = kArchiveWindowSize - seek->windowPosition;
    std::memcpy(history.get(), window.get() + seek->windowPosition, older);
    std::memcpy(history.get() + older, window.get(), seek->windowPosition);
    if (inflateSetDictionary(&z.stream, history.get(), kArchiveWindowSize) != Z_OK)
      return kDecodeUnusableSeekPoint;
    consumed = seek->compressedOffset;
    const int64_t base = seek->windowBase;
    produced = base + seek->windowPosition;
    // Requested bytes that are still in the restored window.
    const int64_t from = std::max(start, base), to = std::min(stop, produced);
    if (from < to) std::memcpy(destination + (from - start), window.get() + (from - base), size_t(to - from));
  }
  if (produced >= stop) return 0;

  const int64_t inputEnd = InputLimit(consumed, member.compressedSize);
  // No larger than the input there is: most members are small.
  const int64_t chunk = std::clamp<int64_t>(inputEnd - consumed, 1, kInputChunk);
  std::unique_ptr<uint8_t[]> input(new (std::nothrow) uint8_t[size_t(chunk)]);
  if (!input) return kDecodeOutOfMemory;
  bool exhausted = false;
  for (;;) {
    if (z.stream.avail_in == 0 && !exhausted) {
      int64_t got = -1;
      if (consumed < inputEnd)
        got = ReadAt(archive.file, int64_t(member.dataOffset) + consumed, input.get(),
                     std::min<int64_t>(chunk, inputEnd - consumed));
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
        if (exhausted) return kDecodeInputExhausted;
        break;
      case Z_MEM_ERROR:
        return kDecodeOutOfMemory;
      default:
        return kDecodeInvalidData;
    }
    if (produced >= stop) return 0;
  }
}

}  // namespace glozmu
