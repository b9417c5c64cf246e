#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "storage/archive_parts.h"

namespace glozmu {

namespace {

// The decoder may run past the member by up to one 4 KiB refill (see InputLimit); it reads in
// larger pieces (MemberDecoder::kInputChunk).
constexpr int64_t kRefillStep = 4096;
constexpr int64_t kInputChunk = MemberDecoder::kInputChunk;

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

// Where compressed input ends for a decode starting at consumed offset first: refills of 4 KiB go
// on while the count of bytes handed to the decoder is at most compressedSize + 2.
int64_t InputLimit(int64_t first, uint32_t compressedSize) {
  const int64_t last = int64_t(compressedSize) + 2;
  if (first > last) return first;
  return first + kRefillStep * ((last - first) / kRefillStep + 1);
}

// The decoder's working memory, made once and kept in gArchive: a read allocates nothing.
MemberDecoder* Decoder() {
  if (gArchive.decoder == nullptr) {
    try {
      gArchive.decoder = std::make_shared<MemberDecoder>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return gArchive.decoder.get();
}

}  // namespace

MemberDecoder::~MemberDecoder() {
  if (ready) inflateEnd(&stream);
}

int32_t DecodeArchiveMember(const Archive& archive, const OpenMember& member, const SeekPoint* seek,
                            int64_t start, int64_t count, uint8_t* destination) {
  if (member.method != 8) return kDecodeNotDeflated;
  if (count <= 0) return 0;
  const int64_t stop = start + count;
  MemberDecoder* decoder = Decoder();
  if (decoder == nullptr) return kDecodeOutOfMemory;
  z_stream& z = decoder->stream;
  if (!decoder->ready) {
    if (inflateInit2(&z, -15) != Z_OK) return kDecodeOutOfMemory;
    decoder->ready = true;
  } else if (inflateReset2(&z, -15) != Z_OK) {
    return kDecodeOutOfMemory;
  }
  z.next_in = nullptr;
  z.avail_in = 0;
  uint8_t* window = decoder->window;  // the restored window, and scratch for output before the range

  int64_t consumed = 0;  // compressed bytes from dataOffset handed to the decoder so far
  int64_t produced = 0;  // uncompressed offset of the next output byte
  if (seek != nullptr) {
    const int bits = (seek->bitState >> 16) & 0xFF;
    if (seek->windowPosition >= kArchiveWindowSize || bits > 16) return kDecodeUnusableSeekPoint;
    // Window bytes that no run covers are zeros.
    std::memset(window, 0, kArchiveWindowSize);
    RestoreWindow(*seek, window);
    if (bits > 0 && inflatePrime(&z, bits, seek->bitState & ((1 << bits) - 1)) != Z_OK)
      return kDecodeUnusableSeekPoint;
    // The dictionary goes oldest byte first: the part after the write position wrapped earlier.
    uint8_t* history = decoder->history;
    const size_t older = kArchiveWindowSize - seek->windowPosition;
    std::memcpy(history, window + seek->windowPosition, older);
    std::memcpy(history + older, window, seek->windowPosition);
    if (inflateSetDictionary(&z, history, kArchiveWindowSize) != Z_OK) return kDecodeUnusableSeekPoint;
    consumed = seek->compressedOffset;
    const int64_t base = seek->windowBase;
    produced = base + seek->windowPosition;
    // Requested bytes that are still in the restored window.
    const int64_t from = std::max(start, base), to = std::min(stop, produced);
    if (from < to) std::memcpy(destination + (from - start), window + (from - base), size_t(to - from));
  }
  if (produced >= stop) return 0;

  const int64_t inputEnd = InputLimit(consumed, member.compressedSize);
  uint8_t* input = decoder->input;
  bool exhausted = false;
  for (;;) {
    if (z.avail_in == 0 && !exhausted) {
      int64_t got = -1;
      if (consumed < inputEnd)
        got = ReadArchiveAt(archive, int64_t(member.dataOffset) + consumed, input,
                            std::min<int64_t>(kInputChunk, inputEnd - consumed));
      if (got <= 0) {
        exhausted = true;
      } else {
        consumed += got;
        z.next_in = input;
        z.avail_in = uInt(got);
      }
    }
    // Output before the requested range goes to the scratch window, the rest straight to the caller.
    uint8_t* out;
    int64_t room;
    if (produced < start) {
      out = window;
      room = std::min<int64_t>(start - produced, kArchiveWindowSize);
    } else {
      out = destination + (produced - start);
      room = std::min<int64_t>(stop - produced, std::numeric_limits<uInt>::max());
    }
    z.next_out = out;
    z.avail_out = uInt(room);
    const int result = inflate(&z, Z_NO_FLUSH);
    produced += room - int64_t(z.avail_out);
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
