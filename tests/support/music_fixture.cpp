#include "music_fixture.h"

#include <lame/lame.h>

#include <cmath>
#include <cstring>

namespace glozmu::testing {

std::string EncodeMp3(std::span<const float> samples, const Mp3Options& options) {
  lame_global_flags* lame = lame_init();
  if (!lame) return {};
  lame_set_in_samplerate(lame, options.rate);
  lame_set_out_samplerate(lame, options.rate);
  lame_set_num_channels(lame, options.channels);
  lame_set_mode(lame, options.channels == 1 ? MONO : JOINT_STEREO);
  if (options.vbr) {
    lame_set_VBR(lame, vbr_default);
    lame_set_VBR_quality(lame, 4);
  } else {
    lame_set_brate(lame, options.kbps);
  }
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, 1);
  lame_set_write_id3tag_automatic(lame, 0);
  std::string out;
  if (lame_init_params(lame) == 0) {
    const int frames = static_cast<int>(samples.size()) / options.channels;
    std::vector<unsigned char> buffer(frames + frames / 4 + 7200);
    int size = options.channels == 2
                   ? lame_encode_buffer_interleaved_ieee_float(lame, samples.data(), frames, buffer.data(),
                                                               static_cast<int>(buffer.size()))
                   : lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), frames,
                                                   buffer.data(), static_cast<int>(buffer.size()));
    if (size >= 0) {
      const int flushed =
          lame_encode_flush(lame, buffer.data() + size, static_cast<int>(buffer.size()) - size);
      if (flushed >= 0) {
        size += flushed;
        // The tag frame goes over the placeholder the encoder left at the start.
        unsigned char tag[4096];
        const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof(tag));
        if (tagSize > 0 && tagSize <= static_cast<size_t>(size)) std::memcpy(buffer.data(), tag, tagSize);
        out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(size));
      }
    }
  }
  lame_close(lame);
  return out;
}

std::string TinyModule() {
  std::string mod(1084, '\0');
  std::memcpy(&mod[0], "glozmu test", 11);
  const size_t sample = 20;  // the first of 31 sample headers
  mod[sample + 23] = 16;     // length in words, big endian
  mod[sample + 25] = 64;     // volume
  mod[sample + 29] = 16;     // loop length in words
  mod[950] = 1;              // orders
  mod[951] = 127;
  std::memcpy(&mod[1080], "M.K.", 4);
  std::string pattern(64 * 4 * 4, '\0');
  const char note[4] = {0x01, char(0xAC), 0x10, 0x00};  // sample 1, period 428
  std::memcpy(&pattern[0], note, 4);
  std::memcpy(&pattern[4], note, 4);
  std::string data(32, '\0');
  for (int i = 0; i < 32; ++i) data[i] = char(i < 16 ? 100 : -100);
  return mod + pattern + data;
}

std::vector<float> SineWave(double hz, double amplitude, int frames, int rate, int channels) {
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const float value = float(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = value;
  }
  return samples;
}

}  // namespace glozmu::testing
