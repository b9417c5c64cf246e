/*
 * Feeds music held in memory to mpg123 or libopenmpt and hands back interleaved float stereo. For
 * an MP3 the decoder owns the bytes, and mpg123 pulls them through two callbacks that share one
 * cursor; Open has to succeed before Seek and Read are of use, and both of those keep the play
 * position in step. A tracker module is parsed once by Load and then rendered from its handle,
 * with silence kept as a flag beside the library's gain.
 */
#include "audio/audio_decoders.h"

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/rounding.h"

namespace glozmu::audio {
namespace {

constexpr int kBytesPerFrame = 2 * sizeof(float);

// mpg123 calls this with the pointer given to mpg123_open_handle, the decoder itself, which is why
// its address must stay the same. A return of 0 means the end of the input.
ssize_t ReadBytes(void* source, void* out, size_t count) {
  Mp3Decoder& decoder = *static_cast<Mp3Decoder*>(source);
  const size_t left = decoder.bytes.size() - decoder.cursor;
  const size_t n = std::min(count, left);
  if (n) std::memcpy(out, decoder.bytes.data() + decoder.cursor, n);
  decoder.cursor += n;
  return static_cast<ssize_t>(n);
}

// Follows lseek: the new offset on success, or -1 with the cursor left where it was.
off_t SeekBytes(void* source, off_t offset, int whence) {
  Mp3Decoder& decoder = *static_cast<Mp3Decoder*>(source);
  const off_t size = static_cast<off_t>(decoder.bytes.size());
  off_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<off_t>(decoder.cursor);
  else if (whence == SEEK_END)
    base = size;
  else if (whence != SEEK_SET)
    return -1;
  // Keeps the cursor within 0..size, which the subtraction in ReadBytes relies on. With 1000 bytes
  // and the cursor at 200, SEEK_CUR accepts offsets from -200 to 800.
  if (offset < -base || offset > size - base) return -1;
  decoder.cursor = static_cast<size_t>(base + offset);
  return base + offset;
}

}  // namespace

Mp3Decoder::~Mp3Decoder() {
  if (handle) {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
}

bool Mp3Decoder::Open(std::vector<uint8_t> data, int rate) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  bytes = std::move(data);
  cursor = 0;
  handle = mpg123_new(nullptr, nullptr);
  if (!handle) return false;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // One output format whatever the file holds: mono is doubled, other rates are resampled.
  if (mpg123_format_none(handle) != MPG123_OK ||
      mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK ||
      mpg123_replace_reader_handle(handle, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle, this) != MPG123_OK) {
    return false;
  }
  // A full scan makes the length exact also for streams without an encoder tag.
  long fileRate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_scan(handle) != MPG123_OK ||
      mpg123_getformat(handle, &fileRate, &channels, &encoding) != MPG123_OK) {
    return false;
  }
  const off_t length = mpg123_length(handle);
  // A negative length is mpg123's error code.
  if (length <= 0) return false;
  // Must be stored before the Seek below, which clamps to it.
  lengthFrames = length;
  return Seek(0);
}

bool Mp3Decoder::Seek(int64_t frame) {
  if (!handle) return false;
  frame = std::clamp<int64_t>(frame, 0, lengthFrames);
  if (mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET) < 0) return false;
  position = frame;
  return true;
}

int64_t Mp3Decoder::Read(float* stereo, int64_t frames) {
  if (!handle || frames <= 0) return 0;
  auto* out = reinterpret_cast<unsigned char*>(stereo);
  const size_t wanted = static_cast<size_t>(frames) * kBytesPerFrame;
  size_t have = 0;
  // A stream that stops producing without saying so must not keep the mixer here.
  for (int idle = 0; have < wanted && idle < 4;) {
    size_t done = 0;
    const int result = mpg123_read(handle, out + have, wanted - have, &done);
    // Counted before the result is looked at, since the last bytes can arrive together with
    // MPG123_DONE.
    have += done;
    if (result == MPG123_DONE) break;
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    // Four empty calls in a row end the loop; one that brings data restarts the count.
    idle = done ? 0 : idle + 1;
  }
  const auto whole = static_cast<int64_t>(have / kBytesPerFrame);
  position += whole;
  return whole;
}

TrackerModule::~TrackerModule() {
  if (module) openmpt_module_destroy(module);
}

bool TrackerModule::Load(std::span<const uint8_t> data) {
  if (data.empty()) return false;
  module = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                              openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
  if (!module) return false;
  openmpt_module_set_repeat_count(module, -1);
  return true;
}

void TrackerModule::SetVolume(int volume) {
  volume = std::clamp(volume, 0, 255);
  muted = volume == 0;
  // Leaves before the logarithm, which is minus infinity at volume 0.
  if (!module || muted) return;
  // Volume 255 gives 0 and 128 gives -599, about 6 dB down.
  const int32_t millibel = int32_t(RoundHalfEven(2000.0 * std::log10(volume / 255.0)));
  openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
}

void TrackerModule::Render(float* stereo, int frames, int rate) {
  size_t done = 0;
  if (module) {
    done = openmpt_module_read_interleaved_float_stereo(module, rate, static_cast<size_t>(frames), stereo);
  }
  std::fill(stereo + 2 * done, stereo + 2 * static_cast<size_t>(frames), 0.0f);
  // A muted module has still been rendered above, so the song moves on in silence.
  if (muted) std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
}

}  // namespace glozmu::audio
