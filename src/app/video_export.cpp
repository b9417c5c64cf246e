/*
 * Writes captured frames and the matching stretch of soundtrack into a video file through FFmpeg's
 * libraries. The first exported frame opens the container and both encoders; each frame is then
 * converted, encoded and followed by its share of sound, which waits in a queue until it fills an
 * encoder frame. An exit action drains the encoders and writes the trailer. All of this shares one
 * state object, and a null format in it means that no export is open.
 */
#include "app/video_export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/capture.h"
#include "app/frame_loop.h"
#include "app/program.h"
#include "app/show_music.h"
#include "core/exit_actions.h"
#include "sound/sound.h"

namespace glozmu {
namespace {

constexpr int kFramesPerSecond = 60;
// 44,100 Hz over 60 frames a second: a whole number of samples per frame.
constexpr int kSamplesPerFrame = kSoundMixRate / kFramesPerSecond;
constexpr int kProgressWidth = 40;

std::string Describe(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// H.264 is preferred and MPEG-4 part 2 is the fallback; null when libavcodec has neither.
const AVCodec* VideoEncoder() {
  if (const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264)) return h264;
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

const AVCodec* SoundEncoder() {
  if (const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC)) return aac;
  return avcodec_find_encoder(AV_CODEC_ID_MP2);
}

// The sample format to encode in: planar or packed float, or 16-bit, whichever the encoder takes.
AVSampleFormat ChooseSampleFormat(const AVCodec* codec) {
  // The list ends with AV_SAMPLE_FMT_NONE, and the first usable entry wins. An encoder without a
  // list, or with none of these formats, gives AV_SAMPLE_FMT_NONE, which the caller treats as no
  // encoder.
  for (const AVSampleFormat* format = codec->sample_fmts; format && *format != AV_SAMPLE_FMT_NONE; ++format)
    if (*format == AV_SAMPLE_FMT_FLTP || *format == AV_SAMPLE_FMT_FLT || *format == AV_SAMPLE_FMT_S16 ||
        *format == AV_SAMPLE_FMT_S16P)
      return *format;
  return AV_SAMPLE_FMT_NONE;
}

// Sends a frame (null: drain) and writes every packet the encoder gives back.
bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
  VideoExportState& video = gVideoExport;
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) {
    error = Describe("cannot encode", result);
    return false;
  }
  // One frame may yield no packet or several, so packets are taken until the encoder asks for more
  // input (EAGAIN) or, after a drain, has nothing left (EOF). Both count as success.
  for (;;) {
    result = avcodec_receive_packet(codec, video.packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      error = Describe("cannot encode", result);
      return false;
    }
    // The encoder counts in its own time base, but the muxer may have chosen another for the
    // stream. In a stream counted in milliseconds, picture 3 at 1/60 s becomes 50.
    av_packet_rescale_ts(video.packet, codec->time_base, stream->time_base);
    video.packet->stream_index = stream->index;
    // The call takes over the packet's data and leaves the packet blank, so the same one serves
    // the next round.
    result = av_interleaved_write_frame(video.format, video.packet);
    if (result < 0) {
      error = Describe("cannot write the video", result);
      return false;
    }
  }
}

// Encodes whole encoder frames of the queued sound; with `all`, the rest too (the last frame may
// be short).
bool EncodeQueuedSound(bool all, std::string& error) {
  VideoExportState& video = gVideoExport;
  AVCodecContext* codec = video.audio;
  // A frame size of 0 means the encoder takes any count; one picture's worth, 735 samples, is used
  // then.
  const int frameSize = codec->frame_size > 0 ? codec->frame_size : kSamplesPerFrame;
  // The queue holds interleaved stereo, two floats per sample. With a frame size of 1024 a pass
  // needs 2048 floats: one picture adds 1470, so the first pass comes after the second picture,
  // with 2940 queued and 892 left over.
  while (video.soundQueue.size() >= size_t(frameSize) * 2 || (all && !video.soundQueue.empty())) {
    const int count = std::min<int>(frameSize, int(video.soundQueue.size() / 2));
    AVFrame* frame = video.sound;
    // The encoder may still hold the previous buffer, so each pass gets a new one. Unreferencing
    // also clears the frame's fields, which is why format, rate and layout are set again each
    // time.
    av_frame_unref(frame);
    frame->format = codec->sample_fmt;
    frame->nb_samples = count;
    frame->sample_rate = codec->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    if (int result = av_frame_get_buffer(frame, 0); result < 0) {
      error = Describe("cannot encode the sound", result);
      return false;
    }
    const float* in = video.soundQueue.data();
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < 2; ++c) {
        // Clamping comes before the 16-bit conversion, where a louder sample would overflow; 1.0
        // becomes 32767 and -1.0 becomes -32767.
        const float value = std::clamp(in[2 * i + c], -1.0f, 1.0f);
        const auto s16 = int16_t(value * 32767.0f);
        switch (codec->sample_fmt) {
          case AV_SAMPLE_FMT_FLTP:
            reinterpret_cast<float*>(frame->data[c])[i] = value;
            break;
          case AV_SAMPLE_FMT_FLT:
            reinterpret_cast<float*>(frame->data[0])[2 * i + c] = value;
            break;
          case AV_SAMPLE_FMT_S16P:
            reinterpret_cast<int16_t*>(frame->data[c])[i] = s16;
            break;
          default:
            reinterpret_cast<int16_t*>(frame->data[0])[2 * i + c] = s16;
            break;
        }
      }
    // Sound timestamps count samples, matching the encoder's time base of one over the mix rate.
    frame->pts = video.samplesEncoded;
    video.samplesEncoded += count;
    video.soundQueue.erase(video.soundQueue.begin(), video.soundQueue.begin() + 2 * count);
    if (!Encode(codec, video.audioStream, frame, error)) return false;
  }
  return true;
}

void DrawProgress() {
  VideoExportState& video = gVideoExport;
  // Both ends of the range count: frames 300 to 899 make 600. The lower limit of 1 keeps the
  // divisions below from dividing by zero.
  const int64_t total = std::max<int64_t>(1, int64_t(video.lastFrame) - video.firstFrame + 1);
  // A log or a pipe gets a line per tenth instead: carriage returns would pile up there.
  if (!video.progressBar) {
    // With 150 of 600 frames written this is 2, reported as 20 %. Nothing more is printed until
    // the count reaches 180 and the value becomes 3.
    const int tenths = int(std::min<int64_t>(10, video.framesWritten * 10 / total));
    if (tenths <= video.tenthsReported) return;
    video.tenthsReported = tenths;
    std::fprintf(stderr, "glozmu: %s: %d %% (%lld/%lld frames)\n", video.path.c_str(), tenths * 10,
                 static_cast<long long>(video.framesWritten), static_cast<long long>(total));
    return;
  }
  // 150 of 600 frames fill 10 of the 40 places. The limit keeps the count of dots from going
  // negative if more frames come than planned.
  const int filled = int(std::min<int64_t>(kProgressWidth, video.framesWritten * kProgressWidth / total));
  std::fprintf(stderr, "\rglozmu: %s [%s%s] %lld/%lld frames", video.path.c_str(),
               std::string(filled, '#').c_str(), std::string(kProgressWidth - filled, '.').c_str(),
               static_cast<long long>(video.framesWritten), static_cast<long long>(total));
}

bool OpenVideoEncoder(int width, int height, std::string& error) {
  VideoExportState& video = gVideoExport;
  const AVCodec* codec = VideoEncoder();
  if (codec == nullptr) {
    error = "no H.264 or MPEG-4 encoder in this libavcodec";
    return false;
  }
  video.videoStream = avformat_new_stream(video.format, nullptr);
  video.video = avcodec_alloc_context3(codec);
  if (video.videoStream == nullptr || video.video == nullptr) {
    error = "out of memory";
    return false;
  }
  AVCodecContext* context = video.video;
  context->width = width;
  context->height = height;
  // One tick per picture, so a picture's timestamp is simply its index.
  context->time_base = {1, kFramesPerSecond};
  context->framerate = {kFramesPerSecond, 1};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->gop_size = kFramesPerSecond;
  // These tags tell players how to turn the picture back into RGB: BT.601 coefficients and limited
  // range, which is what swscale produces by default.
  context->colorspace = AVCOL_SPC_SMPTE170M;
  context->color_range = AVCOL_RANGE_MPEG;
  if (codec->id == AV_CODEC_ID_H264) {
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "crf", "18", 0);
  } else {
    // Near the best MPEG-4 part 2 quality: a fixed small quantiser.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
  }
  // Some containers, MP4 among them, keep the codec headers once for the whole stream instead of
  // in the packets. The encoder has to know this before it is opened.
  if (video.format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int result = avcodec_open2(context, codec, nullptr); result < 0) {
    error = Describe("cannot open the video encoder", result);
    return false;
  }
  // Copied only after opening, because the encoder fills in its header data then.
  avcodec_parameters_from_context(video.videoStream->codecpar, context);
  video.videoStream->time_base = context->time_base;
  video.videoStream->avg_frame_rate = context->framerate;
  video.picture = av_frame_alloc();
  video.picture->format = context->pix_fmt;
  video.picture->width = width;
  video.picture->height = height;
  // Format and size must be set first, as they decide how large the buffer is. This one picture is
  // reused for each frame.
  if (av_frame_get_buffer(video.picture, 0) < 0) {
    error = "out of memory";
    return false;
  }
  // Both sizes are the same, so only the pixel format changes, from packed RGB to planar YUV.
  video.convert = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, context->pix_fmt,
                                 SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (video.convert == nullptr) {
    error = "cannot convert the picture";
    return false;
  }
  return true;
}

bool OpenSoundEncoder(std::string& error) {
  VideoExportState& video = gVideoExport;
  const AVCodec* codec = SoundEncoder();
  const AVSampleFormat format = codec ? ChooseSampleFormat(codec) : AV_SAMPLE_FMT_NONE;
  if (format == AV_SAMPLE_FMT_NONE) {
    error = "no AAC or MP2 encoder in this libavcodec";
    return false;
  }
  video.audioStream = avformat_new_stream(video.format, nullptr);
  video.audio = avcodec_alloc_context3(codec);
  if (video.audioStream == nullptr || video.audio == nullptr) {
    error = "out of memory";
    return false;
  }
  AVCodecContext* context = video.audio;
  context->sample_fmt = format;
  context->sample_rate = kSoundMixRate;
  context->bit_rate = 192000;
  context->time_base = {1, kSoundMixRate};
  // Two channels, to match the interleaved pairs in the sound queue.
  av_channel_layout_default(&context->ch_layout, 2);
  if (video.format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int result = avcodec_open2(context, codec, nullptr); result < 0) {
    error = Describe("cannot open the sound encoder", result);
    return false;
  }
  avcodec_parameters_from_context(video.audioStream->codecpar, context);
  video.audioStream->time_base = context->time_base;
  video.sound = av_frame_alloc();
  return video.sound != nullptr;
}

void FinishAtExit() {
  std::string error;
  const VideoExportState& video = gVideoExport;
  // Path and count are copied out first, because finishing resets the state that `video` refers
  // to.
  const std::string path = video.path;
  const int64_t frames = video.framesWritten;
  if (!FinishVideoExport(error)) {
    std::fprintf(stderr, "glozmu: %s: %s\n", path.c_str(), error.c_str());
    EndProgram(1);
  }
  std::fprintf(stderr, "glozmu: %s: %lld frames (%.2f s) of %s with %s sound\n", path.c_str(),
               static_cast<long long>(frames), double(frames) / kFramesPerSecond, VideoEncoderName().c_str(),
               SoundEncoderName().c_str());
}

}  // namespace

VideoExportState gVideoExport;

void ResetVideoExport() {
  VideoExportState& video = gVideoExport;
  // The file is closed while the format context still exists, since freeing the context does not
  // close it. Formats flagged AVFMT_NOFILE have no file of ours to close. The free functions
  // accept null, so a partly opened or empty export can be reset too.
  if (video.format && !(video.format->oformat->flags & AVFMT_NOFILE)) avio_closep(&video.format->pb);
  avformat_free_context(video.format);
  avcodec_free_context(&video.video);
  avcodec_free_context(&video.audio);
  sws_freeContext(video.convert);
  av_frame_free(&video.picture);
  av_frame_free(&video.sound);
  av_packet_free(&video.packet);
  video = VideoExportState{};
}

std::string VideoEncoderName() {
  const AVCodec* codec = VideoEncoder();
  if (codec == nullptr) return "none";
  return std::string(codec->id == AV_CODEC_ID_H264 ? "H.264" : "MPEG-4 part 2") + " (" + codec->name + ")";
}

std::string SoundEncoderName() {
  const AVCodec* codec = SoundEncoder();
  if (codec == nullptr) return "none";
  return std::string(codec->id == AV_CODEC_ID_AAC ? "AAC" : "MP2") + " (" + codec->name + ")";
}

bool OpenVideoExport(const std::string& path, int width, int height, int32_t firstFrame, int32_t lastFrame,
                     std::string& error) {
  // Drops whatever an earlier export still holds, without finishing its file.
  ResetVideoExport();
  VideoExportState& video = gVideoExport;
  video.path = path;
  video.width = width;
  video.height = height;
  video.firstFrame = firstFrame;
  video.lastFrame = lastFrame;
  video.progressBar = isatty(STDERR_FILENO) == 1;
  // The encoders' own reports would bury the progress bar; their errors still show.
  av_log_set_level(AV_LOG_ERROR);
  // YUV 4:2:0 keeps one colour sample for each 2x2 block of pixels, so a size such as 641x480 is
  // refused here.
  if (width % 2 != 0 || height % 2 != 0) {
    error =
        "a video needs an even width and height, not " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  // The container is chosen by the file name's extension. It has to exist before the encoders
  // open, because they read its flags and add their streams to it.
  if (avformat_alloc_output_context2(&video.format, nullptr, nullptr, path.c_str()) < 0 || !video.format) {
    error = "cannot tell the video format from the name (try .mp4 or .mkv)";
    return false;
  }
  video.packet = av_packet_alloc();
  if (video.packet == nullptr || !OpenVideoEncoder(width, height, error) || !OpenSoundEncoder(error))
    return false;
  // The file is created only once both encoders are open, so a missing encoder leaves no file
  // behind and does not empty an existing one.
  if (!(video.format->oformat->flags & AVFMT_NOFILE)) {
    if (int result = avio_open(&video.format->pb, path.c_str(), AVIO_FLAG_WRITE); result < 0) {
      error = Describe("cannot create the file", result);
      return false;
    }
  }
  // The header describes both streams, so it can only follow their setup.
  if (int result = avformat_write_header(video.format, nullptr); result < 0) {
    error = Describe("cannot write the video", result);
    return false;
  }
  return true;
}

bool WriteVideoFrame(int32_t frame, const std::vector<uint8_t>& rgb, std::string& error) {
  VideoExportState& video = gVideoExport;
  // Rows are tightly packed at 3 bytes a pixel: 640x480 must bring exactly 921,600 bytes.
  if (rgb.size() != size_t(video.width) * video.height * 3) {
    error = "a frame of the wrong size";
    return false;
  }
  // The encoder may still refer to the last picture's buffer; this gives the frame a buffer of its
  // own before it is overwritten.
  if (int result = av_frame_make_writable(video.picture); result < 0) {
    error = Describe("cannot encode", result);
    return false;
  }
  const uint8_t* rows[1] = {rgb.data()};
  const int strides[1] = {video.width * 3};
  sws_scale(video.convert, rows, strides, 0, video.height, video.picture->data, video.picture->linesize);
  // Counts pictures written, not show frames, so an export that begins at frame 300 still starts
  // at time 0.
  video.picture->pts = video.framesWritten;
  if (!Encode(video.video, video.videoStream, video.picture, error)) return false;
  ++video.framesWritten;
  // The soundtrack beside this frame: from its time to the next frame's.
  const size_t queued = video.soundQueue.size();
  // The queue grows first and the span is taken afterwards, because resizing can move the data.
  // The read position comes from the show frame: frame 300 starts at sample 220,500, exactly 5
  // seconds in. When the read fails the stretch becomes silence, which keeps sound and picture the
  // same length.
  video.soundQueue.resize(queued + 2 * kSamplesPerFrame);
  const std::span<float> samples(video.soundQueue.data() + queued, 2 * kSamplesPerFrame);
  if (!ReadStreamFrames(gShowMusic.stream, int64_t(frame) * kSamplesPerFrame, samples))
    std::fill(samples.begin(), samples.end(), 0.0f);
  if (!EncodeQueuedSound(false, error)) return false;
  DrawProgress();
  return true;
}

bool FinishVideoExport(std::string& error) {
  VideoExportState& video = gVideoExport;
  if (video.format == nullptr) return true;
  if (video.progressBar) std::fputc('\n', stderr);
  // The remaining sound is encoded before the null frames, as an encoder takes no more input once
  // it is draining. The first failure stops the chain and keeps its message, and the trailer is
  // then left out.
  const bool drained = EncodeQueuedSound(true, error) &&
                       Encode(video.video, video.videoStream, nullptr, error) &&
                       Encode(video.audio, video.audioStream, nullptr, error);
  int result = drained ? av_write_trailer(video.format) : 0;
  if (result < 0) error = Describe("cannot finish the video", result);
  // Runs after success and failure alike, so the export is closed either way and a second call
  // returns true at once.
  ResetVideoExport();
  return drained && result >= 0;
}

void ExportVideoFrame(int32_t frame, int width, int height) {
  VideoExportState& video = gVideoExport;
  std::string error;
  const std::string& path = gProgram.options.videoPath;
  // Opened with the first frame, which brings the picture size. The exit action is registered only
  // after a successful opening, and just once, since the format is no longer null on later frames.
  if (video.format == nullptr) {
    if (!OpenVideoExport(path, width, height, frame, gFrameLoop.captureLastFrame, error)) {
      std::fprintf(stderr, "glozmu: %s: %s\n", path.c_str(), error.c_str());
      ResetVideoExport();
      EndProgram(1);
    }
    RegisterExitAction(FinishAtExit);
  }
  if (!WriteVideoFrame(frame, ReadBackBufferRgb(width, height), error)) {
    std::fprintf(stderr, "glozmu: %s: %s\n", path.c_str(), error.c_str());
    ResetVideoExport();
    EndProgram(1);
  }
}

}  // namespace glozmu
