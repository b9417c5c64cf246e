// The two kinds of music the sound system plays, each over bytes held in memory: an MP3 decoded by
// mpg123 and a tracker module rendered by libopenmpt. Both give interleaved float stereo at the
// mixing rate, with no output needed (tools decode too). Neither is thread-safe: one thread uses a
// decoder at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct mpg123_handle_struct;
struct openmpt_module;

namespace glozmu::audio {

struct Mp3Decoder {
  Mp3Decoder() = default;
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // False when the bytes hold no decodable audio. Gapless: the encoder's delay and padding are
  // trimmed, so the length is that of the encoded signal. The decoder must not move once open.
  bool Open(std::vector<uint8_t> data, int rate);
  int64_t LengthFrames() const { return lengthFrames; }
  // Sample-exact; false on a decoder fault.
  bool Seek(int64_t frame);
  // Frames written; fewer than asked at the end of the stream or on a fault.
  int64_t Read(float* stereo, int64_t frames);

  mpg123_handle_struct* handle = nullptr;
  std::vector<uint8_t> bytes;
  size_t cursor = 0;
  int64_t lengthFrames = 0;
  int64_t position = 0;  // frame the next read starts at
};

struct TrackerModule {
  TrackerModule() = default;
  ~TrackerModule();
  TrackerModule(const TrackerModule&) = delete;
  TrackerModule& operator=(const TrackerModule&) = delete;

  // False when the bytes are not a module libopenmpt can play. The song repeats forever.
  bool Load(std::span<const uint8_t> data);
  // Master volume 0..255 as the library's master gain; 0 is silence.
  void SetVolume(int volume);
  // Always fills `frames` frames (zeros after a song that ended).
  void Render(float* stereo, int frames, int rate);

  openmpt_module* module = nullptr;
  bool muted = false;
};

}  // namespace glozmu::audio
