// Video export (--video FILE): the frames that --capture would write, each drawn exactly once,
// encoded into one video file with the soundtrack muxed in sync: the music from the first frame's
// time, 735 samples (1/60 s at 44,100 Hz) beside each frame, so that sound and picture end together
// wherever the export stops. The container comes from the file's name (.mp4, .mkv, ...); the
// picture is H.264 when the libraries offer an encoder for it, else MPEG-4 part 2; the sound is
// AAC, else MP2. A progress bar is drawn on a terminal's standard error, a line per tenth of the
// frames elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;
}

namespace glozmu {

struct VideoExportState {
  std::string path;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* convert = nullptr;
  AVFrame* picture = nullptr;  // the frame in the encoder's pixel format
  AVFrame* sound = nullptr;    // one encoder frame of sound
  AVPacket* packet = nullptr;
  int width = 0, height = 0;
  int32_t firstFrame = 0, lastFrame = 0;  // show frames, for the progress bar
  int64_t framesWritten = 0;
  int64_t samplesEncoded = 0;
  std::vector<float> soundQueue;  // interleaved stereo not yet a whole encoder frame
  bool progressBar = false;
  int tenthsReported = 0;  // without the bar: the last tenth of the frames reported by a line
};
extern VideoExportState gVideoExport;
// Frees what an export holds without finishing its file.
void ResetVideoExport();

// Opens the file and the encoders for frames of width × height; frames firstFrame..lastFrame are
// to come. False with `error` when that cannot be done.
bool OpenVideoExport(const std::string& path, int width, int height, int32_t firstFrame, int32_t lastFrame,
                     std::string& error);

// Encodes one drawn frame (RGB, top row first) and the soundtrack beside it.
bool WriteVideoFrame(int32_t frame, const std::vector<uint8_t>& rgb, std::string& error);

// Drains the encoders, writes the file's index and closes it.
bool FinishVideoExport(std::string& error);

// The player's side: the back buffer as the next frame of the --video file, opened on the first
// frame; a failure ends the program with 1. The file is finished by an exit action, so that an
// export cut short (Escape, the music's end) still plays.
void ExportVideoFrame(int32_t frame, int width, int height);

// The encoder names the export would use, as "H.264 (libx264)" and "AAC (aac)".
std::string VideoEncoderName();
std::string SoundEncoderName();

}  // namespace glozmu
