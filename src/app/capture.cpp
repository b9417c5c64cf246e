/*
 * Turns the drawn frames into PNG files, raw RGB on stdout or video. ApplyCaptureRange fits the
 * frame loop's range to the options; for a drawn frame, CaptureFrame reads the back buffer and
 * writes it, and AdvanceCaptureClock moves the music stream on to the next frame's time. A failed
 * write or the end of the music goes through EndProgram.
 */
#include "app/capture.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/frame_clock.h"
#include "app/frame_loop.h"
#include "app/program.h"
#include "app/show_music.h"
#include "app/video_export.h"
#include "core/exit_actions.h"

namespace glozmu {
namespace {

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  // libpng reports an error by jumping back here with a nonzero value: the block is then skipped,
  // written stays false and the clean-up below still runs.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose comes first so that the file is closed even after a failed write; data that cannot be
  // flushed at closing also counts as failure.
  return std::fclose(file) == 0 && written;
}

}  // namespace

void ApplyCaptureRange() {
  const RunOptions& options = gProgram.options;
  FrameLoopState& loop = gFrameLoop;
  if (!options.capture) return;
  // With --frames 10:20, startFrame becomes 9 and captureLastFrame 20.
  if (options.framesGiven) loop.project.startFrame = options.firstFrame - 1;
  loop.captureLastFrame = options.framesGiven ? options.lastFrame : loop.project.endFrame;
}

void AdvanceCaptureClock(int32_t drawnFrame) {
  const int32_t nextMs = FrameClock::Ms(drawnFrame + 1);
  // A frame due exactly at the stream's end is still captured. Running out of music is a normal
  // end, hence status 0.
  if (nextMs > gShowMusic.streamLengthMs) {
    std::fprintf(stderr, "glozmu: the music ends before frame %d; capture stops at frame %d\n",
                 drawnFrame + 1, drawnFrame);
    EndProgram(0);
  }
  SeekStreamMs(gShowMusic.stream, nextMs);
}

void CaptureFrame(int32_t frame, int width, int height) {
  if (!gProgram.options.videoPath.empty()) return ExportVideoFrame(frame, width, height);
  const std::string& target = gProgram.options.captureTarget;
  if (WriteCaptureFrame(target, frame, width, height, ReadBackBufferRgb(width, height))) return;
  std::fprintf(stderr, "glozmu: cannot write frame %d to %s\n", frame, target.c_str());
  EndProgram(1);
}

std::vector<uint8_t> ReadBackBufferRgb(int width, int height) {
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> bottomUp(row * height), topDown(row * height);
  // Rows must be packed tightly: under the default alignment of 4, a row 801 pixels wide takes
  // 2404 bytes instead of 2403, which would skew the picture and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  // OpenGL delivers the bottom row first; at height 600, output row 0 comes from row 599.
  for (int y = 0; y < height; ++y)
    std::copy_n(bottomUp.data() + row * (height - 1 - y), row, topDown.data() + row * y);
  return topDown;
}

std::string CaptureFileName(int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%06d.png", static_cast<int>(frame));
  return name;
}

bool WriteCaptureFrame(const std::string& target, int32_t frame, int width, int height,
                       const std::vector<uint8_t>& rgb) {
  if (target == "-") return std::fwrite(rgb.data(), 1, rgb.size(), stdout) == rgb.size();
  return WritePng(std::filesystem::path(target) / CaptureFileName(frame), width, height, rgb);
}

}  // namespace glozmu
