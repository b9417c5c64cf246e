#include "app/frame_loop.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "app/capture.h"
#include "app/loading.h"
#include "app/overlay.h"
#include "app/program.h"
#include "app/settings.h"
#include "core/exit_actions.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "image/gl_caps.h"
#include "image/texture.h"
#include "sound/sound.h"
#include "storage/archive.h"
#include "storage/data_directory.h"
#include "timeline/executor.h"
#include "ui/message_box.h"

namespace glozmu {
namespace {

constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 50.0;
constexpr double kProjectionAspect = 1.3333;  // not 4/3
// Waits on the stream give up after this long with the sync message instead of hanging.
constexpr auto kClockTimeout = std::chrono::seconds(5);

SoundStream* stream = nullptr;
SoundModule* loadingModule = nullptr;
int channel = -1;
int32_t captureLastFrame = 0;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::filesystem::path MusicPath(std::string_view name) {
  return ResolveLooseFile(name).value_or(DataDirectory() / std::filesystem::path(name));
}

[[noreturn]] void FailSound(const char* text, bool closeSystem) {
  ShowMessageBox(text, "FMOD Error", MessageIcon::kWarning);
  if (closeSystem) CloseSoundSystem();
  EndProgram(0);
}

[[noreturn]] void FailSync() {
  ShowMessageBox("Couldn't get time synced with Muzik!", "FMOD Error", MessageIcon::kWarning);
  EndProgram(0);
}

SoundOutput ChosenOutput() {
  if (runOptions.capture) return SoundOutput::ManualClock;
  switch (settings.soundDriver) {
    case 1:
      return SoundOutput::Silent;
    case 2:
      return SoundOutput::SoundServer;
    case 3:
      return SoundOutput::Alsa;
    default:
      return SoundOutput::Default;
  }
}

void PrintFrameStats() {
  const double frames = frameStats.drawn > 0 ? double(frameStats.drawn) : 1.0;
  std::fprintf(stderr,
               "glozmu: %lld frames drawn, %lld skipped; engine time %.3f ms per frame, %.3f ms waiting "
               "on the clock\n",
               static_cast<long long>(frameStats.drawn), static_cast<long long>(frameStats.skipped),
               frameStats.workSeconds * 1000 / frames, frameStats.waitSeconds * 1000 / frames);
}

// Reads the clock until the frame number has grown past the one drawn last (steps 2 to 5).
int32_t WaitForNextFrame() {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    previousFrame = currentFrame;
    const int32_t ms = static_cast<int32_t>(StreamPositionMs(stream));
    // The live link (debug mode) moves the playhead here once it exists.
    currentFrame = FrameClock::Frame(ms);
    if (currentFrame > showProject.endFrame) {
      if (!debugMode) EndProgram(0);
      fpsStartMs = FrameClock::Ms(showProject.startFrame);
      SeekStreamMs(stream, fpsStartMs);
      framesDrawn = 0;
      fpsFrames = 0;
      currentFrame = previousFrame = showProject.startFrame;
      return fpsStartMs;
    }
    if (debugMode) return ms;
    const bool timedOut = std::chrono::steady_clock::now() - start > kClockTimeout;
    if (currentFrame <= 0) {
      // Right after the start the stream may still read below 9 ms: frame 0 then means "not yet
      // at frame 1", not a lost clock.
      if (currentFrame < 0 || !ChannelIsPlaying(channel) || timedOut) {
        if (ChannelIsPlaying(channel)) FailSync();
        EndProgram(0);
      }
      currentFrame = previousFrame;
    } else if (previousFrame < currentFrame) {
      return ms;
    }
    if (timedOut) FailSync();
    // The capture clock only moves when told: one frame at a time, each drawn exactly once. Past
    // the music's end there is no clock left: the capture ends there like the show would.
    if (runOptions.capture) {
      const int32_t nextMs = FrameClock::Ms(previousFrame + 1);
      if (nextMs > streamLengthMs) {
        std::fprintf(stderr, "glozmu: the music ends before frame %d; capture stops at frame %d\n",
                     previousFrame + 1, previousFrame);
        EndProgram(0);
      }
      SeekStreamMs(stream, nextMs);
    }
    CheckTerminationRequest();
  }
}

}  // namespace

void StartSound() {
  if (!StartSoundSystem(ChosenOutput())) FailSound("Couldn't init FMOD!", false);
  stream = OpenSoundStream(MusicPath("halcyra.mp3"), debugMode);
  if (stream == nullptr) FailSound("Couldn't load halcyra.mp3!", true);
  streamLengthMs = static_cast<int32_t>(StreamLengthMs(stream));
  ClearSmoothedSpectrum();
  loadingModule = LoadSoundModule(MusicPath("sarvinto#22.mod"));
  SetModuleVolume(loadingModule, 255);
  PlayModule(loadingModule);
  if (runOptions.stats) RegisterExitAction(PrintFrameStats);
}

void StartMusic() {
  ActivateSpectrum(true);
  channel = PlayStream(stream);
  if (channel < 0) FailSound("Couldn't play halcyra.mp3!", true);
  SetChannelPan(channel, kStereoPan);
  SetChannelVolume(channel, 255);
}

void SyncStreamTo(int32_t ms) {
  if (runOptions.capture) {
    // Nothing plays on the capture clock: the seek alone sets the time.
    SeekStreamMs(stream, ms);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kClockTimeout;
  while (!ChannelIsPlaying(channel)) {
    if (std::chrono::steady_clock::now() > deadline) FailSync();
    CheckTerminationRequest();
  }
  SeekStreamMs(stream, ms);
  while (!ChannelIsPlaying(channel) || StreamPositionMs(stream) <= 0) {
    if (std::chrono::steady_clock::now() > deadline) FailSync();
    CheckTerminationRequest();
  }
}

void SetLoadingModuleVolume(int32_t volume) { SetModuleVolume(loadingModule, volume); }

void StopLoadingModule() {
  StopAllModules();
  FreeSoundModule(loadingModule);
  loadingModule = nullptr;
}

void ApplyCaptureRange() {
  if (!runOptions.capture) return;
  // The show draws the frames after its start frame.
  if (runOptions.framesGiven) showProject.startFrame = runOptions.firstFrame - 1;
  captureLastFrame = runOptions.framesGiven ? runOptions.lastFrame : showProject.endFrame;
}

void CloseSound() {
  CloseSoundStream(stream);
  stream = nullptr;
  CloseSoundSystem();
}

void OpenShowData() {
  OpenArchive(MusicPath("velkarin.dat").string());
  // Only picture 0 exists; the name is built as the data has always named it.
  loadingTextures[0] = CreateTextureFromHwl("loader\\" + std::to_string(0) + ".hwl", GL_RGBA,
                                            gDisplay.caps.plainFilter, GL_REPEAT, 255, false, false);
}

void DisplayFrame() {
  CheckTerminationRequest();
  if (loadingActive) {
    // A bad number in the data ends loading with the engine's conversion error; it must not
    // unwind through GLUT.
    try {
      LoadingStep();
    } catch (const ConversionError& error) {
      std::fprintf(stderr, "glozmu: %s\n", DescribeConversionError(error).c_str());
      EndProgram(1);
    }
    glutSwapBuffers();
    return;
  }
  const double waitStart = ThreadSeconds();
  const int32_t ms = WaitForNextFrame();
  const double workStart = ThreadSeconds();
  if (debugMode && previousFrame == currentFrame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    glutSwapBuffers();
    return;
  }
  if (debugMode && previousFrame > currentFrame) previousFrame = currentFrame - 1 > 0 ? currentFrame - 1 : 0;
  if (currentFrame > previousFrame + 1) frameStats.skipped += currentFrame - previousFrame - 1;

  SmoothSpectrum(SpectrumBands());
  TimelineExecutor(showProject, currentFrame, previousFrame, true, 0, 63);

  if (settings.reshapePending) {
    barClearFrames = 4;
    settings.reshapePending = false;
  }
  const int width = glutGet(GLUT_WINDOW_WIDTH);
  const int height = glutGet(GLUT_WINDOW_HEIGHT);
  if (overlayVisible) {
    DrawOverlay(ms);
  } else {
    fpsStartMs = ms;
    if (barClearFrames > 0 && letterbox) {
      ClearLetterboxBars(width, height);
      --barClearFrames;
    }
  }
  ++framesDrawn;
  ++frameStats.drawn;
  if (runOptions.capture && !WriteCaptureFrame(runOptions.captureTarget, currentFrame, width, height,
                                               ReadBackBufferRgb(width, height))) {
    std::fprintf(stderr, "glozmu: cannot write frame %d to %s\n", currentFrame,
                 runOptions.captureTarget.c_str());
    EndProgram(1);
  }
  const double workEnd = ThreadSeconds();
  frameStats.waitSeconds += workStart - waitStart;
  frameStats.workSeconds += workEnd - workStart;
  glutSwapBuffers();
  if (runOptions.capture && currentFrame >= captureLastFrame) EndProgram(0);
}

void ClearLetterboxBars(int width, int height) {
  const int bar = static_cast<int>(RoundHalfEven(0.2 * height));
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glScissor(0, 0, width, bar);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glScissor(0, static_cast<int>(RoundHalfEven(0.8 * height)), width, bar);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glScissor(0, bar, width, static_cast<int>(RoundHalfEven(0.6 * height)));
}

void Reshape(int width, int height) {
  settings.reshapePending = true;
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(settings.fieldOfView, double(settings.aspectFactor) * kProjectionAspect, kNearPlane,
                 kFarPlane);
  if (letterbox)
    glScissor(0, static_cast<int>(RoundHalfEven(0.2 * height)), width,
              static_cast<int>(RoundHalfEven(0.6 * height)));
  glMatrixMode(matrixMode);
}

void Idle() {
  CheckTerminationRequest();
  glutPostRedisplay();
}

}  // namespace glozmu
