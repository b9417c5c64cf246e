#include "sound/sound.h"

#include "core/file_bytes.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/rounding.h"
#include "sound/sound_decoders.h"
#include "sound/sound_output.h"
#include "sound/sound_snapshot.h"
#include "sound/sound_spectrum.h"

namespace glozmu {

using sound_detail::Snapshot;

namespace {

constexpr int kMaxChunk = 1024;       // frames mixed in one go
constexpr int kHistoryFrames = 8192;  // mono output kept for the spectrum; a power of two
constexpr int kSegments = 8;

// Where a playing stream stands, as the mixer laid it out on the output: from `outputFrame` on,
// the stream sounds from `streamFrame` (a jump: start or seek; or a loop cut short by a fault) or
// stands still at it (its end).
enum SegmentKind : int64_t { kJump = 0, kEnd = 1, kWrap = 2 };
struct Segment {
  int64_t outputFrame;
  int64_t streamFrame;
  int64_t kind;
};
struct Timeline {
  uint64_t appliedSeek = 0;  // the last seek request the mixer has carried out
  int64_t count = 0;         // segments ever written; the ring keeps the newest kSegments
  Segment segments[kSegments] = {};
};
struct SeekRequest {
  uint64_t generation;
  int64_t frame;
};

}  // namespace

struct SoundStream {
  sound_detail::Mp3Decoder decoder;
  bool loop = false;
  int rate = kSoundMixRate;
  // Main thread's.
  int channel = -1;
  uint64_t seekGeneration = 0;
  int64_t seekFrame = 0;  // the last seek target; the position while on no channel or manual clock
  // Main thread to mixer, and back.
  Snapshot<SeekRequest> request;
  Snapshot<Timeline> published;
  // Mixer's.
  Timeline timeline;
  bool ended = false;
};

struct SoundModule {
  sound_detail::TrackerModule tracker;
  std::atomic<int> volume{255};
  int appliedVolume = -1;  // mixer's
};

namespace {

struct Channel {
  SoundStream* stream = nullptr;  // changed by the main thread under the mix lock
  std::atomic<int> volume{255};
  std::atomic<int> pan{kStereoPan};
};

struct SoundSystem {
  bool running = false;
  SoundOutput output = SoundOutput::Default;
  int rate = kSoundMixRate;
  int channelCount = 0;
  std::unique_ptr<Channel[]> channels;
  // The mixer holds it for a whole block; the main thread takes it only to add or remove things.
  std::mutex mixLock;
  std::vector<SoundModule*> modules;  // playing
  std::atomic<bool> spectrumActive{false};
  sound_detail::SpectrumExchange exchange;
  sound_detail::SpectrumAnalyzer analyzer;
  // The mixer's working memory (the main thread's under the manual clock, which has no mixer).
  int64_t mixedFrames = 0;
  float history[kHistoryFrames] = {};
  float mix[2 * kMaxChunk] = {};
  float source[2 * kMaxChunk] = {};
  float window[sound_detail::kSpectrumWindow] = {};
  // Manual clock.
  bool manualSpectrumStale = true;
  float manualBands[kSpectrumBands] = {};
};

SoundSystem& TheSystem() {
  // Never destroyed: an output left running at exit may still be mixing.
  static SoundSystem* system = new SoundSystem;
  return *system;
}

bool RealTime(const SoundSystem& system) {
  return system.running && system.output != SoundOutput::ManualClock;
}

// Locks the mixer out while a real-time output runs; a no-op otherwise.
std::unique_lock<std::mutex> LockMixer(SoundSystem& system) {
  if (RealTime(system)) return std::unique_lock(system.mixLock);
  return {};
}

Channel* FindChannel(int channel) {
  SoundSystem& system = TheSystem();
  if (!system.running || channel < 0 || channel >= system.channelCount) return nullptr;
  return &system.channels[channel];
}

// --- Stream positions --------------------------------------------------------------------------

int64_t NormalisedFrame(const SoundStream& stream, int64_t frame) {
  const int64_t length = stream.decoder.LengthFrames();
  if (frame <= 0) return 0;
  return stream.loop ? frame % length : std::min(frame, length);
}

void RequestSeek(SoundStream& stream, int64_t frame) {
  stream.seekFrame = NormalisedFrame(stream, frame);
  stream.request.Store({++stream.seekGeneration, stream.seekFrame});
  TheSystem().manualSpectrumStale = true;
}

bool PlaysInMixer(const SoundStream& stream) { return stream.channel >= 0 && RealTime(TheSystem()); }

int64_t PositionFrame(const SoundStream& stream) {
  if (!PlaysInMixer(stream)) return stream.seekFrame;
  const Timeline timeline = stream.published.Load();
  if (timeline.appliedSeek != stream.seekGeneration) return stream.seekFrame;
  const int64_t heard = sound_detail::HeardFrame();
  // A jump not heard yet holds the position at its target: a seek shows at once and the clock then
  // waits for the new audio. Otherwise the newest segment already heard tells the position.
  const Segment* at = nullptr;
  const int64_t oldest = std::max<int64_t>(0, timeline.count - kSegments);
  for (int64_t i = timeline.count - 1; i >= oldest; --i) {
    const Segment& segment = timeline.segments[i % kSegments];
    if (segment.outputFrame <= heard) {
      at = &segment;
      break;
    }
    if (segment.kind == kJump) return segment.streamFrame;
  }
  if (!at) return timeline.segments[oldest % kSegments].streamFrame;
  if (at->kind == kEnd) return at->streamFrame;
  return NormalisedFrame(stream, at->streamFrame + (heard - at->outputFrame));
}

bool StreamSounds(const SoundStream& stream) {
  const int64_t length = stream.decoder.LengthFrames();
  if (!PlaysInMixer(stream)) return stream.loop || stream.seekFrame < length;
  const Timeline timeline = stream.published.Load();
  if (timeline.appliedSeek != stream.seekGeneration || timeline.count == 0) return true;
  const Segment& last = timeline.segments[(timeline.count - 1) % kSegments];
  return !(last.kind == kEnd && sound_detail::HeardFrame() >= last.outputFrame);
}

// Decoded frames [first, first + frames), zeros outside the stream.
void DecodeFrames(SoundStream& stream, int64_t first, int64_t frames, float* stereo) {
  std::fill(stereo, stereo + 2 * frames, 0.0f);
  const int64_t skip = std::clamp<int64_t>(-first, 0, frames);
  if (skip == frames || !stream.decoder.Seek(first + skip)) return;
  stream.decoder.Read(stereo + 2 * skip, frames - skip);
}

// --- Mixing ---------------------------------------------------------------------------------------

void ChannelGains(const Channel& channel, double& left, double& right) {
  const double gain = std::clamp(channel.volume.load(std::memory_order_relaxed), 0, 255) / 255.0;
  const int pan = channel.pan.load(std::memory_order_relaxed);
  left = right = gain;
  if (pan == kStereoPan) return;
  // A linear balance: the middle keeps both sides at full level.
  const int p = std::clamp(pan, 0, 255);
  left = gain * std::min(1.0, (255 - p) / 127.5);
  right = gain * std::min(1.0, p / 127.5);
}

void AddScaled(float* mix, const float* source, int frames, double left, double right) {
  for (int i = 0; i < frames; ++i) {
    mix[2 * i] = float(double(mix[2 * i]) + source[2 * i] * left);
    mix[2 * i + 1] = float(double(mix[2 * i + 1]) + source[2 * i + 1] * right);
  }
}

void AddSegment(Timeline& timeline, int64_t outputFrame, int64_t streamFrame, SegmentKind kind) {
  timeline.segments[timeline.count % kSegments] = {outputFrame, streamFrame, kind};
  ++timeline.count;
}

void MixStream(SoundSystem& system, const Channel& channel, int frames, int64_t firstOutputFrame) {
  SoundStream& stream = *channel.stream;
  Timeline& timeline = stream.timeline;
  const int64_t length = stream.decoder.LengthFrames();
  bool changed = false;
  const SeekRequest request = stream.request.Load();
  if (request.generation != timeline.appliedSeek) {
    timeline.appliedSeek = request.generation;
    stream.ended = !stream.decoder.Seek(request.frame) || (!stream.loop && request.frame >= length);
    AddSegment(timeline, firstOutputFrame, request.frame, kJump);
    if (stream.ended) AddSegment(timeline, firstOutputFrame, request.frame, kEnd);
    changed = true;
  }
  int done = 0;
  while (!stream.ended && done < frames) {
    done += int(stream.decoder.Read(system.source + 2 * done, frames - done));
    if (done == frames) break;
    // Short read: the end, or a fault in the data. A loop starts over unless it decodes nothing
    // from its start, so a stream without audio cannot spin here.
    const int64_t reached = stream.decoder.position;
    if (stream.loop && reached > 0 && stream.decoder.Seek(0)) {
      if (reached != length) {
        AddSegment(timeline, firstOutputFrame + done, 0, kWrap);
        changed = true;
      }
      continue;
    }
    stream.ended = true;
    AddSegment(timeline, firstOutputFrame + done, std::min(reached, length), kEnd);
    changed = true;
  }
  if (changed) stream.published.Store(timeline);
  double left, right;
  ChannelGains(channel, left, right);
  AddScaled(system.mix, system.source, done, left, right);
}

void MixModules(SoundSystem& system, int frames) {
  for (SoundModule* module : system.modules) {
    const int volume = module->volume.load(std::memory_order_relaxed);
    if (volume != module->appliedVolume) {
      module->tracker.SetVolume(volume);
      module->appliedVolume = volume;
    }
    module->tracker.Render(system.source, frames, system.rate);
    AddScaled(system.mix, system.source, frames, 1.0, 1.0);
  }
}

void MixChunk(SoundSystem& system, float* out, int frames, int64_t firstOutputFrame) {
  std::fill(system.mix, system.mix + 2 * frames, 0.0f);
  for (int c = 0; c < system.channelCount; ++c) {
    if (system.channels[c].stream) MixStream(system, system.channels[c], frames, firstOutputFrame);
  }
  MixModules(system, frames);
  for (int i = 0; i < frames; ++i) {
    const float left = std::clamp(system.mix[2 * i], -1.0f, 1.0f);
    const float right = std::clamp(system.mix[2 * i + 1], -1.0f, 1.0f);
    out[2 * i] = left;
    out[2 * i + 1] = right;
    system.history[(firstOutputFrame + i) & (kHistoryFrames - 1)] = float((double(left) + right) * 0.5);
  }
}

// The spectrum of the last window heard, from the output history.
void PublishSpectrum(SoundSystem& system) {
  const int64_t mixed = system.mixedFrames;
  const int64_t end =
      std::clamp(sound_detail::HeardFrame(), mixed - (kHistoryFrames - sound_detail::kSpectrumWindow), mixed);
  for (int i = 0; i < sound_detail::kSpectrumWindow; ++i) {
    const int64_t frame = end - sound_detail::kSpectrumWindow + i;
    system.window[i] = frame < 0 ? 0.0f : system.history[frame & (kHistoryFrames - 1)];
  }
  system.analyzer.Analyze(system.window, system.exchange.WriteBuffer());
  system.exchange.Publish();
}

// Under the manual clock: the streams' own samples just before their positions, mixed as the
// mixer would.
void ComputeManualSpectrum(SoundSystem& system) {
  constexpr int kWindow = sound_detail::kSpectrumWindow;
  static_assert(kWindow <= kMaxChunk);
  std::fill(system.mix, system.mix + 2 * kWindow, 0.0f);
  for (int c = 0; c < system.channelCount; ++c) {
    const Channel& channel = system.channels[c];
    if (!channel.stream) continue;
    DecodeFrames(*channel.stream, channel.stream->seekFrame - kWindow, kWindow, system.source);
    double left, right;
    ChannelGains(channel, left, right);
    AddScaled(system.mix, system.source, kWindow, left, right);
  }
  for (int i = 0; i < kWindow; ++i) {
    const float left = std::clamp(system.mix[2 * i], -1.0f, 1.0f);
    const float right = std::clamp(system.mix[2 * i + 1], -1.0f, 1.0f);
    system.window[i] = float((double(left) + right) * 0.5);
  }
  system.analyzer.Analyze(system.window, system.manualBands);
  system.manualSpectrumStale = false;
}

void DetachStream(SoundSystem& system, SoundStream& stream) {
  system.channels[stream.channel].stream = nullptr;
  stream.channel = -1;
}

}  // namespace

namespace sound_detail {

int64_t MixOutputBlock(float* stereo, int frames) {
  SoundSystem& system = TheSystem();
  std::lock_guard lock(system.mixLock);
  const int64_t first = system.mixedFrames;
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, kMaxChunk);
    MixChunk(system, stereo + 2 * done, n, first + done);
    done += n;
  }
  system.mixedFrames = first + frames;
  if (system.spectrumActive.load(std::memory_order_acquire)) PublishSpectrum(system);
  return first;
}

}  // namespace sound_detail

// --- The system -----------------------------------------------------------------------------------

bool StartSoundSystem(SoundOutput output, int mixRate, int channels) {
  CloseSoundSystem();
  if (mixRate < 8000 || mixRate > 192000 || channels < 1 || channels > 64) return false;
  SoundSystem& system = TheSystem();
  system.rate = mixRate;
  system.channelCount = channels;
  system.channels = std::make_unique<Channel[]>(channels);
  system.mixedFrames = 0;
  std::fill(std::begin(system.history), std::end(system.history), 0.0f);
  system.exchange.Clear();
  system.manualSpectrumStale = true;
  // The mixer may run as soon as the output opens.
  system.output = output;
  system.running = true;
  bool opened = true;
  switch (output) {
    case SoundOutput::Default:
      // SDL does not fall back by itself when its driver has no device.
      if (!sound_detail::OpenDeviceOutput(nullptr, mixRate)) {
        system.output = SoundOutput::Silent;
        opened = sound_detail::OpenSilentOutput(mixRate);
      }
      break;
    case SoundOutput::Silent:
      opened = sound_detail::OpenSilentOutput(mixRate);
      break;
    case SoundOutput::SoundServer:
      opened = sound_detail::OpenDeviceOutput("pulseaudio", mixRate) ||
               sound_detail::OpenDeviceOutput("pipewire", mixRate);
      break;
    case SoundOutput::Alsa:
      opened = sound_detail::OpenDeviceOutput("alsa", mixRate);
      break;
    case SoundOutput::ManualClock:
      break;
  }
  if (!opened) {
    system.running = false;
    system.channelCount = 0;
    return false;
  }
  // A program that ends without closing the sound must not exit under a running mixer.
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    atExitRegistered = std::atexit([] { sound_detail::CloseOutput(); }) == 0;
  }
  return true;
}

SoundOutput ActiveSoundOutput() { return TheSystem().output; }

bool SoundSystemRunning() { return TheSystem().running; }

void CloseSoundSystem() {
  SoundSystem& system = TheSystem();
  if (!system.running) return;
  // Streams keep the place they were heard at, to go on from there if played again.
  for (int c = 0; c < system.channelCount; ++c) {
    if (SoundStream* stream = system.channels[c].stream) stream->seekFrame = PositionFrame(*stream);
  }
  sound_detail::CloseOutput();
  for (int c = 0; c < system.channelCount; ++c) {
    if (SoundStream* stream = system.channels[c].stream) DetachStream(system, *stream);
  }
  system.modules.clear();
  system.spectrumActive.store(false);
  system.running = false;
  system.channelCount = 0;
}

// --- Streams --------------------------------------------------------------------------------------

SoundStream* OpenSoundStream(const std::filesystem::path& path, bool loop) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes) || bytes.empty()) return nullptr;
  return OpenSoundStreamFromMemory(std::move(bytes), loop);
}

SoundStream* OpenSoundStreamFromMemory(std::vector<uint8_t> bytes, bool loop) {
  auto stream = std::make_unique<SoundStream>();
  const SoundSystem& system = TheSystem();
  stream->rate = system.running ? system.rate : kSoundMixRate;
  stream->loop = loop;
  if (!stream->decoder.Open(std::move(bytes), stream->rate)) return nullptr;
  return stream.release();
}

void CloseSoundStream(SoundStream* stream) {
  if (!stream) return;
  SoundSystem& system = TheSystem();
  if (stream->channel >= 0) {
    auto lock = LockMixer(system);
    DetachStream(system, *stream);
  }
  delete stream;
}

int64_t StreamLengthFrames(const SoundStream* stream) { return stream ? stream->decoder.LengthFrames() : 0; }

int64_t StreamLengthMs(const SoundStream* stream) {
  if (!stream) return 0;
  return RoundHalfEven(double(stream->decoder.LengthFrames()) * 1000.0 / stream->rate);
}

int PlayStream(SoundStream* stream) {
  SoundSystem& system = TheSystem();
  if (!stream || !system.running || stream->rate != system.rate) return -1;
  if (stream->channel >= 0) {
    if (!StreamSounds(*stream)) RequestSeek(*stream, 0);
    return stream->channel;
  }
  int free = 0;
  while (free < system.channelCount && system.channels[free].stream) ++free;
  if (free == system.channelCount) return -1;
  Channel& channel = system.channels[free];
  channel.volume.store(255);
  channel.pan.store(kStereoPan);
  // The mixer picks the stream up through a seek to where it stands (the start once it has ended).
  const bool atEnd = !stream->loop && stream->seekFrame >= stream->decoder.LengthFrames();
  RequestSeek(*stream, atEnd ? 0 : stream->seekFrame);
  {
    auto lock = LockMixer(system);
    channel.stream = stream;
  }
  stream->channel = free;
  return free;
}

int64_t StreamPositionMs(const SoundStream* stream) {
  if (!stream) return 0;
  return PositionFrame(*stream) * 1000 / stream->rate;
}

void SeekStreamMs(SoundStream* stream, int64_t ms) {
  if (!stream) return;
  // The first frame at or after ms, so that reading the position back gives ms again.
  constexpr int64_t kLongest = int64_t(1) << 40;
  ms = std::clamp<int64_t>(ms, 0, kLongest);
  RequestSeek(*stream, (ms * stream->rate + 999) / 1000);
}

bool ReadStreamFrames(SoundStream* stream, int64_t firstFrame, std::span<float> stereo) {
  if (!stream || PlaysInMixer(*stream)) return false;
  DecodeFrames(*stream, firstFrame, int64_t(stereo.size() / 2), stereo.data());
  TheSystem().manualSpectrumStale = true;
  return true;
}

// --- Channels -------------------------------------------------------------------------------------

void SetChannelPan(int channel, int pan) {
  if (Channel* c = FindChannel(channel)) {
    c->pan.store(pan == kStereoPan ? kStereoPan : std::clamp(pan, 0, 255));
    TheSystem().manualSpectrumStale = true;
  }
}

void SetChannelVolume(int channel, int volume) {
  if (Channel* c = FindChannel(channel)) {
    c->volume.store(std::clamp(volume, 0, 255));
    TheSystem().manualSpectrumStale = true;
  }
}

bool ChannelIsPlaying(int channel) {
  const Channel* c = FindChannel(channel);
  return c && c->stream && StreamSounds(*c->stream);
}

// --- Modules --------------------------------------------------------------------------------------

SoundModule* LoadSoundModule(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  ReadFileBytes(path, bytes);
  return LoadSoundModuleFromMemory(bytes);
}

SoundModule* LoadSoundModuleFromMemory(std::span<const uint8_t> bytes) {
  auto module = std::make_unique<SoundModule>();
  if (!module->tracker.Load(bytes)) return nullptr;
  return module.release();
}

void SetModuleVolume(SoundModule* module, int volume) {
  if (module) module->volume.store(std::clamp(volume, 0, 255));
}

void PlayModule(SoundModule* module) {
  SoundSystem& system = TheSystem();
  // Under the manual clock nothing plays.
  if (!module || !RealTime(system)) return;
  auto lock = LockMixer(system);
  if (std::find(system.modules.begin(), system.modules.end(), module) == system.modules.end()) {
    system.modules.push_back(module);
  }
}

void StopAllModules() {
  SoundSystem& system = TheSystem();
  auto lock = LockMixer(system);
  system.modules.clear();
}

void FreeSoundModule(SoundModule* module) {
  if (!module) return;
  SoundSystem& system = TheSystem();
  {
    auto lock = LockMixer(system);
    std::erase(system.modules, module);
  }
  delete module;
}

// --- Spectrum -------------------------------------------------------------------------------------

void ActivateSpectrum(bool active) {
  SoundSystem& system = TheSystem();
  if (active && !system.spectrumActive.load()) {
    auto lock = LockMixer(system);
    system.exchange.Clear();
  }
  system.spectrumActive.store(active, std::memory_order_release);
  system.manualSpectrumStale = true;
}

const float* SpectrumBands() {
  static const float kSilence[kSpectrumBands] = {};
  SoundSystem& system = TheSystem();
  if (!system.running || !system.spectrumActive.load(std::memory_order_relaxed)) return kSilence;
  if (system.output == SoundOutput::ManualClock) {
    if (system.manualSpectrumStale) ComputeManualSpectrum(system);
    return system.manualBands;
  }
  return system.exchange.Take();
}

}  // namespace glozmu
