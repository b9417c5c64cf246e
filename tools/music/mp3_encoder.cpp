/*
 * Encodes a whole clip in memory with one LAME encoder per call. The options are set first and
 * take effect in lame_init_params; then the samples are encoded in one go, the encoder is flushed
 * and the tag frame is put over the start of the stream. A failure in setup, encoding or flushing
 * leaves the result empty, and the encoder is still closed.
 */
#include "music/mp3_encoder.h"

#include <lame/lame.h>

#include <cstring>
#include <vector>

namespace glozmu {

std::string EncodeMp3(std::span<const float> samples, const Mp3Options& options) {
  lame_global_flags* lame = lame_init();
  if (!lame) return {};
  lame_set_in_samplerate(lame, options.rate);
  // Left unset, LAME may pick a lower output rate for a low bit rate.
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
  // An ID3 tag at the start would sit where the tag frame is copied below.
  lame_set_write_id3tag_automatic(lame, 0);
  std::string out;
  if (lame_init_params(lame) == 0) {
    const int frames = static_cast<int>(samples.size()) / options.channels;
    // The size lame asks for: 1.25 bytes a frame plus 7200.
    std::vector<unsigned char> buffer(frames + frames / 4 + 7200);
    int size = options.channels == 2
                   ? lame_encode_buffer_interleaved_ieee_float(lame, samples.data(), frames, buffer.data(),
                                                               static_cast<int>(buffer.size()))
                   : lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), frames,
                                                   buffer.data(), static_cast<int>(buffer.size()));
    if (size >= 0) {
      // The flush writes behind the frames already encoded, so the one buffer has to hold both.
      const int flushed =
          lame_encode_flush(lame, buffer.data() + size, static_cast<int>(buffer.size()) - size);
      if (flushed >= 0) {
        size += flushed;
        // The tag frame goes over the placeholder the encoder left at the start.
        unsigned char tag[4096];
        // Fetched after the flush, because the tag describes the finished stream.
        const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof(tag));
        if (tagSize > 0 && tagSize <= static_cast<size_t>(size)) std::memcpy(buffer.data(), tag, tagSize);
        out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(size));
      }
    }
  }
  lame_close(lame);
  return out;
}

}  // namespace glozmu
